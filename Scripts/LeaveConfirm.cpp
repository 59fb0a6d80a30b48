/*
 * Hands each tap on the leave question to the assigned Screens object and does nothing while that
 * reference is empty; the registration binds the reference and the three handlers to their names.
 */
#include "Scripts/LeaveConfirm.h"

#include "platform/engine/registry.h"

void LeaveConfirm::AskToLeave() {
  if (auto* s = screens.get()) s->AskToLeave();
}

void LeaveConfirm::KeepPlaying() {
  if (auto* s = screens.get()) s->KeepPlaying();
}

void LeaveConfirm::LeaveGame() {
  if (auto* s = screens.get()) s->LeaveGame();
}

void registerLeaveConfirm() {
  eng::TypeBuilder<LeaveConfirm>("LeaveConfirm")
      .field<&LeaveConfirm::screens>("screens")
      .handler<&LeaveConfirm::AskToLeave>("AskToLeave")
      .handler<&LeaveConfirm::KeepPlaying>("KeepPlaying")
      .handler<&LeaveConfirm::LeaveGame>("LeaveGame");
}
