// Registers the engine's own component types under the names scene files
// use: the widgets, the layouts and Rigidbody2D, each with the fields a
// scene file may set.
#include "types.h"

#include "physics.h"
#include "registry.h"
#include "widget_fields.h"
#include "widgets.h"

namespace eng {

// The string is the key a scene file writes and the template argument the member it fills, so
// renaming a string breaks existing scenes while renaming a member does not.
void registerEngineTypes() {
  // Text is registered first, so finding it means an earlier call already ran.
  if (Registry::instance().find("Text")) return;
  TypeBuilder<Text>("Text")
      .field<&Text::text>("text")
      .field<&Text::fontSize>("fontSize")
      .field<&Text::color>("color")
      .field<&Text::align>("align")
      .field<&Text::valign>("valign")
      .field<&Text::bold>("bold")
      .field<&Text::richText>("richText")
      .field<&Text::fit>("fit")
      .field<&Text::enabled>("enabled")
      .field<&Text::raycast>("raycast")
      .field<&Text::role>("role");
  // Unlike the bool of the same name in Text, this fit is loaded by name: contain, cover or
  // stretch.
  TypeBuilder<Image>("Image")
      .field<&Image::color>("color")
      .field<&Image::sprite>("sprite")
      .field<&Image::fit>("fit")
      .field<&Image::radius>("radius")
      .field<&Image::raycast>("raycast")
      .field<&Image::enabled>("enabled");
  TypeBuilder<Selectable>("Selectable")
      .field<&Selectable::interactable>("interactable")
      .field<&Selectable::label>("label");
  TypeBuilder<Button>("Button").inherit<Selectable>().field<&Button::onClick>("onClick");
  // Both references may stay unset: update() tests each before use.
  TypeBuilder<InputField>("InputField")
      .inherit<Selectable>()
      .field<&InputField::text>("text")
      .field<&InputField::textComponent>("textComponent")
      .field<&InputField::placeholder>("placeholder")
      .field<&InputField::maxLength>("maxLength");
  TypeBuilder<PanelGroup>("PanelGroup")
      .field<&PanelGroup::alpha>("alpha")
      .field<&PanelGroup::blocksInput>("blocksInput");
  // Paging alone does not let a drag move the content sideways; dragBy changes x only when
  // horizontal is set too.
  TypeBuilder<ScrollView>("ScrollView")
      .field<&ScrollView::content>("content")
      .field<&ScrollView::vertical>("vertical")
      .field<&ScrollView::horizontal>("horizontal")
      .field<&ScrollView::paging>("paging");
  // Two active children 40 high with spacing 8 and both paddings 10 give a height of 10 + 40 + 8 +
  // 40 + 10 = 108.
  TypeBuilder<VerticalLayout>("VerticalLayout")
      .field<&VerticalLayout::spacing>("spacing")
      .field<&VerticalLayout::paddingTop>("paddingTop")
      .field<&VerticalLayout::paddingBottom>("paddingBottom");
  // With a parent 800 wide and a minimum of 300, two pages fit, each 400 wide; a single active
  // child gets all 800.
  TypeBuilder<PageLayout>("PageLayout").field<&PageLayout::minPageWidth>("minPageWidth");
  TypeBuilder<Rigidbody2D>("Rigidbody2D")
      .field<&Rigidbody2D::angularDrag>("angularDrag")
      .field<&Rigidbody2D::sleepAngularVelocity>("sleepAngularVelocity")
      .field<&Rigidbody2D::timeToSleep>("timeToSleep");
}

}  // namespace eng
