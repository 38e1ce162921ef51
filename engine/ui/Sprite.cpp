/*
 * Loads PNG files into textures and cuts named sprites from them, alone or as an atlas described
 * by JSON. Every load goes through LoadTexture, which needs the current UI system's renderer, and
 * MakeSprite then ties each sprite to the shared texture handle. The texture is freed when the
 * last sprite or atlas holding that handle is gone. Failed loads return nullptr, and an atlas is
 * handed out only when all its entries were read.
 */
#include "engine/ui/Sprite.h"

#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"
#include "engine/render/PngFile.h"
#include "engine/ui/UISystem.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace Engine {

Vector4 Sprite::Uv() const {
  // A sprite with no known texture size falls back to the whole texture, which avoids dividing by
  // zero. Otherwise, in a 256 by 128 texture, the rectangle (64, 32, 64, 32) gives (0.25, 0.25,
  // 0.5, 0.5).
  if (textureSize.x <= 0 || textureSize.y <= 0) return {0, 0, 1, 1};
  return {rect.x / textureSize.x, rect.y / textureSize.y, rect.XMax() / textureSize.x, rect.YMax() / textureSize.y};
}

TextureHandle::~TextureHandle() {
  // A handle can outlive its renderer, so the stored pointer is only compared until it proves to
  // be the current one. If it is not, the id is simply dropped.
  if (_id && UISystem::Current() && UISystem::Current()->GetRenderer() == _renderer) _renderer->DestroyTexture(_id);
}

// Call only while the renderer lives.
Vector2 TextureHandle::Size() const { return _renderer->TextureSize(_id); }

namespace {

std::shared_ptr<TextureHandle> LoadTexture(const std::filesystem::path& path) {
  UISystem* ui = UISystem::Current();
  if (!ui || !ui->GetRenderer()) {
    Log::Error("Cannot load '{}': no UI renderer is running", path.string());
    return nullptr;
  }
  auto image = LoadPng(path);
  if (!image) return nullptr;
  TextureId id = ui->GetRenderer()->CreateTexture(*image);
  if (!id) return nullptr;
  return std::make_shared<TextureHandle>(*ui->GetRenderer(), id);
}

// Keeps the texture alive as long as any sprite cut from it.
std::shared_ptr<Sprite> MakeSprite(const std::shared_ptr<TextureHandle>& texture, std::string name, Rect rect,
                                   Vector4 border) {
  struct Owned {
    Sprite sprite;
    std::shared_ptr<TextureHandle> texture;
  };
  auto owned = std::make_shared<Owned>();
  owned->texture = texture;
  owned->sprite = {std::move(name), texture->Id(), texture->Size(), rect, border};
  // The returned pointer refers to the sprite but shares ownership of the whole Owned block. A
  // caller holding just the sprite therefore keeps the texture handle as well, even after the
  // atlas is gone.
  return std::shared_ptr<Sprite>(owned, &owned->sprite);
}

}  // namespace

std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& path) {
  auto texture = LoadTexture(path);
  if (!texture) return nullptr;
  Vector2 size = texture->Size();
  // The name is the file name without folder or extension: icons/ok.png becomes ok.
  return MakeSprite(texture, path.stem().string(), {0, 0, size.x, size.y}, {});
}

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<TextureHandle> texture)
    : _name(std::move(name)), _texture(std::move(texture)) {}

void SpriteAtlas::Add(const std::string& spriteName, Rect rect, Vector4 border) {
  // A repeated name replaces the entry; anyone still holding the earlier sprite keeps it intact.
  _sprites[spriteName] = MakeSprite(_texture, spriteName, rect, border);
}

std::shared_ptr<Sprite> SpriteAtlas::FindSprite(const std::string& spriteName) const {
  auto it = _sprites.find(spriteName);
  return it == _sprites.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& spriteName) const {
  auto sprite = FindSprite(spriteName);
  if (!sprite) Log::Warning("Sprite {} not found", spriteName);
  return sprite;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const std::filesystem::path& png, const std::filesystem::path& json) {
  nlohmann::json doc;
  // The JSON is parsed before the PNG is loaded, so an unreadable description never creates a
  // texture.
  try {
    std::ifstream in(json, std::ios::binary);
    if (!in) throw Json::ReadError(json.string() + ": cannot be read");
    doc = Json::Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), json.string());
  } catch (const Json::ReadError& e) {
    Log::Error("The sprite atlas '{}' is not readable (expected {{\"sprites\": {{...}}}}): {}", json.string(), e.what());
    return nullptr;
  }
  auto texture = LoadTexture(png);
  if (!texture) return nullptr;
  Vector2 size = texture->Size();
  auto atlas = std::make_shared<SpriteAtlas>(png.stem().string(), texture);
  // [x, y, width, height] or [left, bottom, right, top]
  auto readFour = [](const Json::Cursor& list, float (&out)[4]) {
    // Checked before the loop because out has room for exactly four numbers.
    if (list.Elements().size() != 4) list.Fail("expected a list of 4 numbers");
    int i = 0;
    for (auto number : list.Elements()) out[i++] = number.AsFloat<float>();
  };
  std::string entryName;  // the entry being read, for the message
  try {
    Json::Checked([&] {
      Json::Cursor root(doc);
      Json::Cursor sprites = root.Member("sprites");
      for (auto [name, entry] : sprites.Members()) {
        entryName = name;
        // The border stays at zero for a bare list and for an object without a border member.
        float r[4], b[4] = {0, 0, 0, 0};
        if (entry.IsObject()) {
          readFour(entry.Member("rect"), r);
          if (auto border = entry.Find("border")) readFour(*border, b);
        } else {
          readFour(entry, r);
        }
        // Touching the edge is allowed: in a texture 256 wide, x = 200 with width 56 passes and
        // width 57 does not.
        if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0 || r[0] + r[2] > size.x || r[1] + r[3] > size.y)
          entry.Fail("the rectangle does not lie within the texture");
        atlas->Add(std::string(name), {r[0], r[1], r[2], r[3]}, {b[0], b[1], b[2], b[3]});
      }
    });
  } catch (const Json::ReadError& e) {
    // An empty name means that reading failed before the first entry, so the message describes the
    // expected shape of the file; otherwise it points to the entry.
    if (entryName.empty())
      Log::Error("The sprite atlas '{}' is not readable (expected {{\"sprites\": {{...}}}}): {}", json.string(), e.what());
    else
      Log::Error("The sprite atlas '{}' has a bad entry '{}': {}", json.string(), entryName, e.what());
    // Returning here drops the half-filled atlas, and its sprites and texture go with it.
    return nullptr;
  }
  return atlas;
}

}  // namespace Engine
