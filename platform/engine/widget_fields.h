// How a scene file writes the widgets' named values (alignments, fits) and
// click bindings: the field loaders that registering the widgets needs
// (types.cpp). Defined in widgets.cpp; only those two files include this.
#pragma once

#include <string>
#include <vector>

#include "registry.h"
#include "widgets.h"

namespace eng {

std::string loadValue(HAlign& v, const Json& j, const Resolver&);
std::string loadValue(VAlign& v, const Json& j, const Resolver&);
std::string loadValue(ImageFit& v, const Json& j, const Resolver&);
std::string loadValue(std::vector<Binding>& onClick, const Json& j, const Resolver& r);
void remapValue(std::vector<Binding>& onClick, const IdMap&, const IdMap& components);

}  // namespace eng
