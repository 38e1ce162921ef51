/*
 * Fills the panel with one item per listed file and runs imports as coroutines. The first frame
 * lists the folder and makes the items; an import shows the dialog on a worker, copies the chosen
 * files there one at a time, and adds an item after each copy. An item requests its own thumbnail
 * and, when pressed, publishes its record with the pointer event.
 */
#include "authoring/editor/ProjectFilesScreen.h"

#include "authoring/editor/ProjectFolder.h"
#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ThumbnailImage.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/FileDialog.h"

#include <fmt/format.h>

namespace Halfday::Editor {

void VideoFileUIContent::SetupData(VideoFileContentData data) {
  _videoFileContentData = std::move(data);
  if (_fileNameTxt) _fileNameTxt->SetText(_videoFileContentData.FileName);
  // The thumbnail may come after the item is gone, so the callback holds the item weakly. A null
  // sprite leaves the item as it was.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  ThumbnailCreator::GetThumbnailFromVideo(
      _videoFileContentData.FilePath,
      [weak](std::shared_ptr<Engine::Sprite> sprite) {
        auto self = std::static_pointer_cast<VideoFileUIContent>(weak.lock());
        if (!self || !Alive(self) || !sprite) return;
        if (self->Thumbnail) ShowThumbnail(*self->Thumbnail, sprite);
        self->_videoFileContentData.Sprite = std::move(sprite);
      },
      ThumbnailFrame);
}

void VideoFileUIContent::OnInitializePotentialDrag(Engine::PointerEventData& eventData) {
  Engine::Log::Info("OnInitializePotentialDrag ({}, {})", eventData.position.x, eventData.position.y);
  // The event goes by address, so subscribers must use it during this call and not keep it.
  ToolEvents::OnCreateVideoFileDrag().OnNext({_videoFileContentData, &eventData});
}

std::filesystem::path UIProjectFiles::ProjectFolder() const {
  return Engine::Runtime::Current().App().DataPath() / _directoryPath;
}

void UIProjectFiles::FirstFrame() {
  BaseUI::FirstFrame();
  ListAndFocus().Forget();
}

Engine::Task<void> UIProjectFiles::ListAndFocus() {
  // Keeps the object in memory across the wait; Alive then tells whether the component was
  // destroyed meanwhile.
  auto self = std::static_pointer_cast<UIProjectFiles>(shared_from_this());
  std::vector<std::filesystem::path> files;
  std::string error;
  if (!ListVideoFiles(ProjectFolder(), files, &error)) {
    Engine::Log::Error("Project files: {}", error);
    co_return;
  }
  for (const auto& file : files) CreateFileUIContent(file);
  co_await Engine::DelayMilliseconds(1);
  if (Alive(self)) self->Focus();
}

Engine::Ref<Engine::GameObject> UIProjectFiles::Template() {
  // Loaded on first use and kept; a failed load leaves it empty, so the next item tries again.
  if (!_template) _template = Engine::LoadTemplate(_videoFileUIContent.Key);
  return _template;
}

Engine::Ref<VideoFileUIContent> UIProjectFiles::CreateFileUIContent(const std::filesystem::path& file) {
  auto original = Template();
  if (!original) return nullptr;
  auto item = Engine::Instantiate(original, _videoFileParent ? _videoFileParent->OwnerRef() : OwnerRef());
  auto content = item->GetComponent<VideoFileUIContent>();
  if (!content) {
    Engine::Log::Error("The file item template '{}' has no VideoFileUIContent", _videoFileUIContent.Key);
    return nullptr;
  }
  content->SetupData({file.string(), file.filename().string(), nullptr});
  return content;
}

void UIProjectFiles::ImportVideoFile() { Import().Forget(); }

Engine::Task<void> UIProjectFiles::Import() {
  auto self = std::static_pointer_cast<UIProjectFiles>(shared_from_this());
  Engine::FileDialog::OpenOptions options;
  options.Title = "Select video file";
  options.Multiple = true;
  options.Filters = {{"*mp4", {"mp4"}}, {"*wmv", {"wmv"}}};
  auto dialog = Engine::FileDialog::CurrentBackend();
  ++_imports;
  // Lowers the count on each way out, be it co_return, the end or an exception. It is a count and
  // not a flag because a second import can start while one is running.
  struct Done {
    std::shared_ptr<UIProjectFiles> screen;
    ~Done() { --screen->_imports; }
  } done{self};
  auto choose = Engine::Runtime::Current().RunOnWorker([dialog, options] { return dialog(options); });
  std::vector<std::string> chosen;
  try {
    chosen = co_await choose;
  } catch (const Engine::OperationCanceledException&) {
    co_return;
  }
  const auto folder = ProjectFolder();
  for (const auto& file : chosen) {
    std::string error;
    auto target = ImportTarget(folder, file, &error);
    if (!target) {
      Engine::Log::Error("Import refused: {}", error);
      continue;
    }
    // The paths are captured by value, as the worker runs apart from this coroutine.
    auto copy = Engine::Runtime::Current().RunOnWorker([file, to = *target] {
      std::string reason;
      return CopyIntoProject(file, to, &reason) ? std::string() : reason;
    });
    std::string failure;
    try {
      failure = co_await copy;
    } catch (const Engine::OperationCanceledException&) {
      co_return;
    }
    // One failed file does not stop the rest, while a cancelled wait ends the whole import.
    if (!failure.empty()) {
      Engine::Log::Error("Import failed: {}", failure);
      continue;
    }
    // The copy is already in the project folder here; with the screen destroyed it gets no item,
    // and the remaining files are not copied.
    if (!Alive(self)) co_return;
    CreateFileUIContent(*target);
  }
}

}  // namespace Halfday::Editor
