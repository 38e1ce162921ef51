/*
 * Runs the ending screen from its opening to the one choice that leaves it. FirstFrame adds the
 * GameOver state, picks the picture and starts ShowChoice, which waits on its own before it
 * reveals the buttons. PlayAgain and ToMainMenu both pass through Choose, send their events and
 * end in Dispose, which cancels the wait and removes the GameOver state.
 */
#include "screens/gameend/UIGameEnd.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"

#include <algorithm>

namespace Halfday {

void UIGameEnd::SetStringReference(const std::string& reference) {
  Engine::Log::Info("SetStringReference {}", reference);
  // Ends the updates of the previous reference first, so a later language change cannot write the
  // old entry over the new text.
  _detailUpdates.Reset();
  if (!_detailTxt) return;
  _detailTxt->SetText("");
  // A pooled screen may come back with its detail text hidden by an earlier ending.
  _detailTxt->Owner().SetActive(!reference.empty());
  if (reference.empty()) return;
  _localizedString.SetReference(_stringTable, reference);
  std::weak_ptr<Engine::Text> text = _detailTxt;
  _detailUpdates = _localizedString.StringChanged([text](const std::string& value) {
    if (auto t = text.lock()) t->SetText(value);
  });
}

void UIGameEnd::Open() {
  BaseUI::Open();
  for (auto* vfx : {&_vfx1, &_vfx2}) {
    if (!*vfx) continue;
    (*vfx)->Reinit();
    (*vfx)->Play();
    (*vfx)->SendEvent("OnPlay");
  }
}

void UIGameEnd::FirstFrame() {
  BaseUI::FirstFrame();
  if (auto state = GamePlayManager::Instance()->GameState) state->AddState(ActiveStateEnum::GameOver);
  CheckScene();
  ShowChoice().Forget();
}

// Compares whole names, case included: with the default list "Teyra_Prologue_S5_C1" takes the
// white picture, and "Teyra_Prologue_S5" does not.
bool UIGameEnd::IsWhiteScene(const std::string& clip) const {
  return std::find(whiteImageScene.begin(), whiteImageScene.end(), clip) != whiteImageScene.end();
}

void UIGameEnd::CheckScene() {
  auto clip = GameSave::Instance()->GetNameTimeLine();
  // Without a clip name the template's picture stays.
  if (!clip) return;
  ShowPicture(IsWhiteScene(*clip) ? whiteImage : redImage);
}

void UIGameEnd::ShowPicture(const std::string& sprite) {
  auto* library = Engine::SpriteAtlasLibrary::Current();
  if (!_imageShow || !library) return;
  std::string error;
  auto picture = library->FindSprite(_pictureAtlas, sprite, &error);
  if (!picture) {
    Engine::Log::Error("{}: the picture '{}' of atlas '{}' is not available ({}); the template's picture stays",
                       Owner().Name(), sprite, _pictureAtlas, error);
    return;
  }
  _imageShow->SetSprite(std::move(picture));
  _imageShow->SetColor({1, 1, 1, 1});
}

Engine::Task<void> UIGameEnd::ShowChoice() {
  // Keeps the screen alive across the wait, because the code after co_await still reads its
  // members.
  auto self = shared_from_this();
  if (_choiceObject) _choiceObject->SetActive(false);
  auto wait = Engine::Delay(fadeInChoice, _lifetime.Token());
  co_await wait;
  // The screen may have been disposed or the buttons destroyed during the wait, so both are
  // checked again before the buttons appear.
  if (_disposed || !Engine::Alive(_choiceObject)) co_return;
  _choiceObject->SetActive(true);
  // A pad or keyboard starts on the first choice.
  if (auto first = _choiceObject->GetComponentInChildren<Engine::Button>()) first->Select();
}

bool UIGameEnd::Choose() {
  if (_chosen || _disposed) return false;
  _chosen = true;
  return true;
}

void UIGameEnd::PlayAgain() {
  if (!Choose()) return;
  // The game state changes before the events go out, so their listeners already find it at Resume.
  // ToMainMenu leaves the game state to others.
  GamePlayManager::UpdateGameState(GameStateEnum::Resume);
  GamePlayEvents::OnPlayAgain().OnNext({});
  SoundEvents::OnMusicStop().OnNext({});
  Dispose();
}

void UIGameEnd::ToMainMenu() {
  if (!Choose()) return;
  GamePlayEvents::OnPlayAgainWithMainMenu().OnNext({});
  GamePlayEvents::OnToMainMenu().OnNext({});
  SoundEvents::OnMusicStop().OnNext({});
  Dispose();
}

void UIGameEnd::Dispose() {
  if (_disposed) return;
  // Set before the cancel, so that ShowChoice sees it if it resumes, and a nested Dispose returns
  // at once.
  _disposed = true;
  _lifetime.Cancel();
  for (auto* vfx : {&_vfx1, &_vfx2})
    if (*vfx) (*vfx)->Stop();
  // With no manager left at teardown, the state change is skipped instead of asking Instance() for
  // one.
  if (GamePlayManager::HasInstance())
    if (auto state = GamePlayManager::Instance()->GameState) state->RemoveState(ActiveStateEnum::GameOver);
  BaseUI::Dispose();
}

// Covers a screen destroyed without Dispose: the wait is cancelled and the detail text stops
// following the language.
void UIGameEnd::OnDestroy() {
  _lifetime.Cancel();
  _detailUpdates.Reset();
}

void RegisterGameEndScreenComponents() { Engine::ComponentRegistry::Global().Register<UIGameEnd>(); }

}  // namespace Halfday
