#pragma once
// The project-files panel: one item per video file of the project folder, with its name and
// thumbnail, and the import of outside files through the open-file dialog. A press on an item
// hands its record to the overlay, which drags a ghost of it to the track.
#include "authoring/editor/EditorRecords.h"
#include "core/ui/BaseUI.h"
#include "engine/kernel/Task.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/hud/SmallScreens.h"

#include <filesystem>
#include <string>

namespace Halfday::Editor {

class VideoFileUIContent : public BaseUIContent,
                           public Engine::IInitializePotentialDragHandler,
                           public Engine::IBeginDragHandler,
                           public Engine::IDragHandler,
                           public Engine::IEndDragHandler {
  HALFDAY_COMPONENT(VideoFileUIContent, "Halfday::Editor::VideoFileUIContent")

 public:
  static void DescribeFields(Engine::FieldList<VideoFileUIContent>& f) {
    f.Add("_fileNameTxt", &VideoFileUIContent::_fileNameTxt);
    f.Add("Thumbnail", &VideoFileUIContent::Thumbnail);
  }

  Engine::Ref<Engine::Text> _fileNameTxt;
  Engine::Ref<Engine::Image> Thumbnail;

  // Keeps the record, shows its name and asks for the thumbnail of frame 60.
  void SetupData(VideoFileContentData data);
  const VideoFileContentData& Data() const { return _videoFileContentData; }

  void OnInitializePotentialDrag(Engine::PointerEventData& eventData) override;
  void OnBeginDrag(Engine::PointerEventData&) override {}
  void OnDrag(Engine::PointerEventData&) override {}
  void OnEndDrag(Engine::PointerEventData&) override {}

  static constexpr int ThumbnailFrame = 60;

 private:
  VideoFileContentData _videoFileContentData;
};

class UIProjectFiles : public BaseUI {
  HALFDAY_COMPONENT(UIProjectFiles, "Halfday::Editor::UIProjectFiles")

 public:
  static void DescribeFields(Engine::FieldList<UIProjectFiles>& f) {
    DescribeBaseFields(f);
    f.Add("_directoryPath", &UIProjectFiles::_directoryPath);
    f.Add("_videoFileParent", &UIProjectFiles::_videoFileParent);
    f.Add("_videoFileUIContent", &UIProjectFiles::_videoFileUIContent);
    f.AddOperation("ImportVideoFile", &UIProjectFiles::ImportVideoFile);
  }

  std::string _directoryPath = "EditorProject";  // under the data folder
  Engine::Ref<Engine::RectTransform> _videoFileParent;
  Engine::AssetKey _videoFileUIContent;

  // The project folder: _directoryPath under the data folder.
  std::filesystem::path ProjectFolder() const;
  // Opens the dialog; each chosen file is copied into the project folder, in the dialog's
  // order, and gets its item once its copy is complete.
  void ImportVideoFile();
  Engine::Ref<VideoFileUIContent> CreateFileUIContent(const std::filesystem::path& file);
  // Whether an import is still under way.
  bool Importing() const { return _imports > 0; }

 protected:
  void FirstFrame() override;

 private:
  Engine::Task<void> ListAndFocus();
  Engine::Task<void> Import();
  Engine::Ref<Engine::GameObject> Template();
  Engine::Ref<Engine::GameObject> _template;
  int _imports = 0;
};

}  // namespace Halfday::Editor
