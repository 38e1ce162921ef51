/*
 * Turns one progress value into a bar position, a status line and a percent line, skipping
 * whichever part is absent.
 */
#include "core/loadinglayer/LoadingScreen.h"

#include <fmt/format.h>

namespace Halfday {

void LoadingScreen::DescribeFields(Engine::FieldList<LoadingScreen>& f) {
  f.Add("m_ProgressBar", &LoadingScreen::m_ProgressBar);
  f.Add("m_PercentText", &LoadingScreen::m_PercentText);
  f.Add("m_StatusText", &LoadingScreen::m_StatusText);
}

void LoadingScreen::SetFill(float progress) {
  // Without a bar, 1 counts as full, so the texts and the switch-off still work: 0.25 shows "25 %"
  // and leaves the object on.
  const float maximum = Engine::Alive(m_ProgressBar) ? m_ProgressBar->MaxValue() : 1.0f;
  if (Engine::Alive(m_ProgressBar)) m_ProgressBar->SetValue(progress);
  const bool done = progress >= maximum;
  if (Engine::Alive(m_StatusText))
    m_StatusText->SetText(done ? "Preparing Resources Completed" : "Preparing Resources...");
  // The shortest text that reads back as the same float, as the default formatting gives.
  if (Engine::Alive(m_PercentText)) m_PercentText->SetText(fmt::format("{} %", progress * 100.0f));
  if (done) Owner().SetActive(false);
}

}  // namespace Halfday
