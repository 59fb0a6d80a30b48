// Whether a prompt that blocks the players (the privacy notice, an alert, the
// next-player panel, the question before leaving) shows now, so that another
// one waits for it instead of opening under or over it.
#pragma once

bool blockingPromptShows();
