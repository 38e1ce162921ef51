#include "engine/render/SkyRemap.h"

#include "engine/kernel/Jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// How far an interpolated cell may miss the exact mapping, in pixels.
constexpr float kCellTolerance = 0.5f;
// How long the caller waits for a worker to start on the rows before it takes them itself (a
// pool busy with longer jobs must not hold the frame up).
constexpr auto kWorkerStart = std::chrono::milliseconds(4);

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The eye's axes and the half extents of its image plane at depth 1.
struct Eye {
  Vector3 forward, right, up;
  float halfWidth = 1, halfHeight = 1;
  int width = 0, height = 0;

  explicit Eye(const CameraView& view) : width(view.Width), height(view.Height) {
    forward = view.Rotation.Rotate({0, 0, 1});
    right = view.Rotation.Rotate({1, 0, 0});
    up = view.Rotation.Rotate({0, 1, 0});
    halfHeight = std::tan(view.VerticalFieldOfView * kPi / 360.0f);
    halfWidth = halfHeight * (height > 0 ? float(width) / float(height) : 1.0f);
  }
  // The ray through a point of the view: x and y in pixels from its top left.
  Vector3 Ray(float x, float y) const {
    const float nx = (x / float(width) * 2 - 1) * halfWidth;
    const float ny = (1 - y / float(height) * 2) * halfHeight;
    return forward + right * nx + up * ny;
  }
  // How far from (x, y) the direction shows, in pixels; huge when it lies behind the eye.
  float Miss(Vector3 d, float x, float y) const {
    const float depth = Dot(d, forward);
    if (!(depth > 1e-4f)) return 1e9f;
    const float px = (Dot(d, right) / (depth * halfWidth) + 1) * 0.5f * float(width);
    const float py = (1 - Dot(d, up) / (depth * halfHeight)) * 0.5f * float(height);
    return std::hypot(px - x, py - y);
  }
};

Vector2 Exact(const Eye& eye, int x, int y) { return SkyTextureCoordinates(eye.Ray(float(x) + 0.5f, float(y) + 0.5f)); }

Vector2 Mix(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Grid lines every CellSize pixels from 0, the last on the final pixel.
int GridLines(int pixels) { return pixels < 2 ? 1 : (pixels - 2) / SkyRemap::CellSize + 2; }
int GridLine(int index, int pixels) { return std::min(index * SkyRemap::CellSize, pixels - 1); }

struct Cell {
  Vector2 topLeft, topRight, bottomLeft, bottomRight;  // u unwrapped to the top left's side
  bool exact = false;
};

// One band of rows between two horizontal grid lines: the cells' corners and how each is drawn.
class CellRow {
 public:
  CellRow(const Eye& eye, int index) : _eye(eye) {
    const int lines = GridLines(eye.height);
    _y0 = GridLine(std::min(index, lines - 1), eye.height);
    _y1 = lines > 1 ? GridLine(std::min(index + 1, lines - 1), eye.height) : _y0;
    _last = index + 2 >= lines;
    const int columns = GridLines(eye.width);
    _x.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) _x[static_cast<std::size_t>(i)] = GridLine(i, eye.width);
    if (eye.width < 2 || eye.height < 2) return;  // too small for cells: exact
    std::vector<Vector2> top(_x.size()), bottom(_x.size());
    for (std::size_t i = 0; i < _x.size(); ++i) {
      top[i] = Exact(eye, _x[i], _y0);
      bottom[i] = Exact(eye, _x[i], _y1);
    }
    _cells.resize(_x.size() - 1);
    for (std::size_t i = 0; i + 1 < _x.size(); ++i) _cells[i] = MakeCell(top[i], top[i + 1], bottom[i], bottom[i + 1], i);
  }

  int FirstRow() const { return _y0; }
  int EndRow() const { return _last ? _y1 + 1 : _y1; }

  // Cells across; each spans [SpanStart, SpanEnd) of a row.
  int Cells() const { return _cells.empty() ? 1 : static_cast<int>(_cells.size()); }
  int SpanStart(int cell) const { return _cells.empty() ? 0 : _x[static_cast<std::size_t>(cell)]; }
  int SpanEnd(int cell) const {
    if (_cells.empty()) return _eye.width;
    const auto i = static_cast<std::size_t>(cell);
    return i + 1 == _cells.size() ? _x[i + 1] + 1 : _x[i + 1];
  }

  // The texture coordinates along one cell's span of row y, out[0] for its first pixel.
  void Span(int cell, int y, Vector2* out) const {
    const int x0 = SpanStart(cell), end = SpanEnd(cell);
    if (_cells.empty() || _cells[static_cast<std::size_t>(cell)].exact) {
      for (int x = x0; x < end; ++x) out[x - x0] = Exact(_eye, x, y);
      return;
    }
    const Cell& c = _cells[static_cast<std::size_t>(cell)];
    const float fy = _y1 > _y0 ? float(y - _y0) / float(_y1 - _y0) : 0.0f;
    const Vector2 left = Mix(c.topLeft, c.bottomLeft, fy);
    const Vector2 right = Mix(c.topRight, c.bottomRight, fy);
    const float step = 1.0f / float(_x[static_cast<std::size_t>(cell) + 1] - x0);
    for (int x = x0; x < end; ++x) out[x - x0] = Mix(left, right, float(x - x0) * step);
  }

  // An interpolated cell's row as its two ends, the right one `steps` pixels on; false for a
  // cell drawn exactly.
  bool Ends(int cell, int y, Vector2& left, Vector2& right, int& steps) const {
    if (_cells.empty() || _cells[static_cast<std::size_t>(cell)].exact) return false;
    const Cell& c = _cells[static_cast<std::size_t>(cell)];
    const float fy = _y1 > _y0 ? float(y - _y0) / float(_y1 - _y0) : 0.0f;
    left = Mix(c.topLeft, c.bottomLeft, fy);
    right = Mix(c.topRight, c.bottomRight, fy);
    steps = _x[static_cast<std::size_t>(cell) + 1] - SpanStart(cell);
    return true;
  }

  void Row(int y, Vector2* out) const {
    for (int cell = 0; cell < Cells(); ++cell) Span(cell, y, out + SpanStart(cell));
  }

 private:
  Cell MakeCell(Vector2 a, Vector2 b, Vector2 c, Vector2 d, std::size_t column) const {
    auto unwrap = [&](Vector2 p) {
      if (p.x - a.x > 0.5f) p.x -= 1;
      else if (p.x - a.x < -0.5f) p.x += 1;
      return p;
    };
    Cell cell{a, unwrap(b), unwrap(c), unwrap(d), false};
    const float uMin = std::min({cell.topLeft.x, cell.topRight.x, cell.bottomLeft.x, cell.bottomRight.x});
    const float uMax = std::max({cell.topLeft.x, cell.topRight.x, cell.bottomLeft.x, cell.bottomRight.x});
    // About a pole u turns all the way round: no interpolation holds there.
    if (uMax - uMin > 0.25f) {
      cell.exact = true;
      return cell;
    }
    // The middle and the top and left edges' middles, interpolated, against where they are.
    const float x0 = float(_x[column]), x1 = float(_x[column + 1]), y0 = float(_y0), y1 = float(_y1);
    const std::array<std::array<float, 2>, 3> checks{{{0.5f, 0.5f}, {0.5f, 0}, {0, 0.5f}}};
    for (const auto& [fx, fy] : checks) {
      const Vector2 uv = Mix(Mix(cell.topLeft, cell.topRight, fx), Mix(cell.bottomLeft, cell.bottomRight, fx), fy);
      const float x = x0 + (x1 - x0) * fx + 0.5f, y = y0 + (y1 - y0) * fy + 0.5f;
      if (_eye.Miss(SkyDirection(uv), x, y) > kCellTolerance) {
        cell.exact = true;
        break;
      }
    }
    return cell;
  }

  const Eye& _eye;
  int _y0 = 0, _y1 = 0;
  bool _last = false;  // the final band also takes the row of its lower line
  std::vector<int> _x;
  std::vector<Cell> _cells;
};

int CellRows(int height) { return std::max(1, GridLines(height) - 1); }

std::uint32_t Load(const std::uint8_t* pixels, int width, int x, int y) {
  std::uint32_t p;
  std::memcpy(&p, pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4, 4);
  return p;
}

#if !defined(__SSE2__)
// Two packed pixels mixed, each channel by weight/256 of b.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  return even | (odd << 8);
}
#endif

class Sampler {
 public:
  Sampler(const SkySource& source, Color32 tint, bool swapRedBlue)
      : _pixels(source.pixels), _width(source.width), _height(source.height), _linear(source.linear), _swap(swapRedBlue) {
    _tinted = !(tint == Color32{255, 255, 255, 255});
    const std::uint8_t channels[4] = {tint.r, tint.g, tint.b, tint.a};
    if (_tinted)
      for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v) _tint[c][v] = static_cast<std::uint8_t>((v * channels[c] + 127) / 255);
    // Texel positions in 16.16 fixed point (64-bit: wide pictures), u shifted by a turn so that
    // it is never negative (interpolated u stays within a quarter turn of 0..1) and truncation
    // floors.
    const float half = _linear ? 0.5f : 0.0f;
    _scaleX = float(_width) * 65536.0f;
    _offsetX = (float(_width) - half) * 65536.0f;
    _scaleY = float(_height) * 65536.0f;
    _offsetY = -half * 65536.0f;
    _maxY = (_height - 1) << 16;
    _maxX = float(3 * _width) * 65536.0f;  // what Column brings back
  }

  // Writes a row of pixels for its texture coordinates; gives the AND of their alphas.
  std::uint32_t Row(const Vector2* uv, int count, std::uint8_t* out) const {
    std::uint32_t alpha = 0xFF;
    for (int x = 0; x < count; ++x) Store(out, x, Adjust(Sample(TexelX(uv[x].x), TexelY(uv[x].y))), alpha);
    return alpha;
  }

  // The same along a straight run from `left` to `right` (reached after `steps` pixels), stepped
  // in fixed point: most of the sky is drawn this way.
  std::uint32_t Run(Vector2 left, Vector2 right, int steps, int count, std::uint8_t* out) const {
    std::int64_t tx = TexelX(left.x);
    std::int64_t ty = TexelY(left.y);
    const std::int64_t dx = steps > 0 ? (TexelX(right.x) - tx) / steps : 0;
    const std::int64_t dy = steps > 0 ? (TexelY(right.y) - ty) / steps : 0;
    std::uint32_t alpha = 0xFF;
    if (_linear)
      for (int x = 0; x < count; ++x, tx += dx, ty += dy) Store(out, x, Adjust(Bilinear(tx, static_cast<int>(ty))), alpha);
    else
      for (int x = 0; x < count; ++x, tx += dx, ty += dy) Store(out, x, Adjust(Nearest(tx, static_cast<int>(ty))), alpha);
    return alpha;
  }

  // Makes the streamed pixels visible to whoever waits for the band.
  static void Flush() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
  }

 private:
  // Columns wrap around (0 .. 3 turns here), rows stop at the poles.
  int Column(int x) const {
    x = x >= _width ? x - _width : x;
    x = x >= _width ? x - _width : x;
    return x >= _width ? x - _width : x;
  }

  std::uint32_t Texel(int x, int y) const { return Load(_pixels, _width, x, y); }

  std::int64_t TexelX(float u) const { return static_cast<std::int64_t>(std::clamp(u * _scaleX + _offsetX, 0.0f, _maxX)); }
  int TexelY(float v) const { return std::clamp(static_cast<int>(v * _scaleY + _offsetY), 0, _maxY); }
  std::uint32_t Sample(std::int64_t tx, int ty) const { return _linear ? Bilinear(tx, ty) : Nearest(tx, ty); }

  std::uint32_t Adjust(std::uint32_t p) const {
    if (_tinted) {
      std::uint8_t bytes[4];
      std::memcpy(bytes, &p, 4);
      for (int c = 0; c < 4; ++c) bytes[c] = _tint[c][bytes[c]];
      std::memcpy(&p, bytes, 4);
    }
    if (_swap) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    return p;
  }

  // Streamed past the cache: the screen is written once a frame and read back only by the copy
  // that shows it, so fetching its lines first would double the memory traffic.
  static void Store(std::uint8_t* out, int x, std::uint32_t p, std::uint32_t& alpha) {
    alpha &= p >> 24;
#if defined(__SSE2__)
    _mm_stream_si32(reinterpret_cast<int*>(out + static_cast<std::size_t>(x) * 4), static_cast<int>(p));
#else
    std::memcpy(out + static_cast<std::size_t>(x) * 4, &p, 4);
#endif
  }

  std::uint32_t Nearest(std::int64_t tx, int ty) const { return Texel(Column(static_cast<int>(tx >> 16)), ty >> 16); }

  std::uint32_t Bilinear(std::int64_t tx, int ty) const {
    const int x0 = Column(static_cast<int>(tx >> 16));
    const int x1 = x0 + 1 == _width ? 0 : x0 + 1;
    const int y0 = ty >> 16;
    const int y1 = y0 + 1 < _height ? y0 + 1 : y0;
    const auto wx = static_cast<std::uint32_t>((tx >> 8) & 0xFF), wy = static_cast<std::uint32_t>((ty >> 8) & 0xFF);
#if defined(__SSE2__)
    // Both texels of a row in one register, four 16-bit channels each: the rows mixed, then
    // the two halves.
    auto pair = [&](int y) {
      const std::uint8_t* row = _pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) * 4;
      if (x1 == x0 + 1) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + static_cast<std::size_t>(x0) * 4));
      return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Texel(x0, y))),
                                _mm_cvtsi32_si128(static_cast<int>(Texel(x1, y))));
    };
    // Each channel's pair of texels side by side, mixed across by one multiply-add, then the
    // two rows' results the same way down.
    const __m128i zero = _mm_setzero_si128();
    const __m128i across = _mm_set1_epi32(static_cast<int>((wx << 16) | (256 - wx)));
    const __m128i down = _mm_set1_epi32(static_cast<int>((wy << 16) | (256 - wy)));
    auto mixAcross = [&](__m128i texels) {
      const __m128i wide = _mm_unpacklo_epi8(texels, zero);
      return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(wide, _mm_srli_si128(wide, 8)), across), 8);
    };
    const __m128i rows = _mm_packs_epi32(mixAcross(pair(y0)), mixAcross(pair(y1)));
    const __m128i mixed = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8)), down), 8);
    const __m128i narrow = _mm_packs_epi32(mixed, mixed);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
#else
    return Lerp(Lerp(Texel(x0, y0), Texel(x1, y0), wx), Lerp(Texel(x0, y1), Texel(x1, y1), wx), wy);
#endif
  }

  const std::uint8_t* _pixels;
  int _width, _height;
  bool _linear, _swap;
  bool _tinted = false;
  float _scaleX, _offsetX, _scaleY, _offsetY, _maxX;
  int _maxY;
  std::uint8_t _tint[4][256]{};
};

// Bands of work taken in turn by the workers (and by the caller when none starts in time).
struct Bands {
  int count = 0;
  const std::function<void(int)>* work = nullptr;
  std::atomic<int> next{0}, finished{0};
  bool started = false;  // under the mutex
  std::mutex mutex;
  std::condition_variable changed;

  void Drain() {
    for (int band; (band = next.fetch_add(1)) < count;) {
      (*work)(band);
      if (finished.fetch_add(1) + 1 == count) {
        std::lock_guard lock(mutex);
        changed.notify_all();
      }
    }
  }
};

void RunBands(WorkerPool* workers, int count, const std::function<void(int)>& work) {
  if (!workers || workers->ThreadCount() == 0 || count < 2) {
    for (int band = 0; band < count; ++band) work(band);
    return;
  }
  // Shared with the jobs: one starting after the last band has only the counter to read.
  auto bands = std::make_shared<Bands>();
  bands->count = count;
  bands->work = &work;
  for (int i = 0; i < std::min(workers->ThreadCount(), count); ++i)
    workers->SubmitAhead([bands] {
      {
        std::lock_guard lock(bands->mutex);
        bands->started = true;
      }
      bands->changed.notify_all();
      bands->Drain();
    });
  std::unique_lock lock(bands->mutex);
  if (!bands->changed.wait_for(lock, kWorkerStart, [&] { return bands->started; })) {
    lock.unlock();
    bands->Drain();
    lock.lock();
  }
  bands->changed.wait(lock, [&] { return bands->finished.load() == count; });
}

}  // namespace

Vector2 SkyTextureCoordinates(Vector3 direction) {
  const float across = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  if (!(across > 0) && !(std::fabs(direction.y) > 0)) return {0.5f, 0.5f};
  const float u = 0.5f + std::atan2(direction.x, direction.z) / (2 * kPi);
  const float v = 0.5f - std::atan2(direction.y, across) / kPi;
  return {u, v};
}

Vector3 SkyDirection(Vector2 uv) {
  const float longitude = (uv.x - 0.5f) * 2 * kPi;
  const float latitude = (0.5f - uv.y) * kPi;
  return {std::cos(latitude) * std::sin(longitude), std::sin(latitude), std::cos(latitude) * std::cos(longitude)};
}

bool SkyRemap::Fill(const CameraView& view, const SkySource& source, Color32 tint, const SkyTarget& target,
                    WorkerPool* workers) {
  if (view.Width <= 0 || view.Height <= 0 || !source.pixels || source.width <= 0 || source.height <= 0 ||
      !target.pixels)
    return false;
  const Eye eye(view);
  const Sampler sampler(source, tint, target.swapRedBlue);
  std::atomic<std::uint32_t> alpha{0xFF};
  // Cell by cell, so that the picture's texels a cell reads stay in the cache.
  const std::function<void(int)> band = [&](int index) {
    const CellRow cells(eye, index);
    std::vector<Vector2> uv(static_cast<std::size_t>(std::min(view.Width, CellSize + 1)));
    std::uint32_t opaque = 0xFF;
    for (int cell = 0; cell < cells.Cells(); ++cell) {
      const int x0 = cells.SpanStart(cell), count = cells.SpanEnd(cell) - x0;
      if (uv.size() < static_cast<std::size_t>(count)) uv.resize(static_cast<std::size_t>(count));
      for (int y = cells.FirstRow(); y < cells.EndRow(); ++y) {
        std::uint8_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x0 * 4;
        Vector2 left, right;
        int steps = 0;
        if (cells.Ends(cell, y, left, right, steps)) {
          opaque &= sampler.Run(left, right, steps, count, out);
        } else {
          cells.Span(cell, y, uv.data());
          opaque &= sampler.Row(uv.data(), count, out);
        }
      }
    }
    Sampler::Flush();
    alpha.fetch_and(opaque);
  };
  RunBands(workers, CellRows(view.Height), band);
  return alpha.load() == 0xFF;
}

CameraView SkyRemap::AtPictureResolution(const CameraView& view, int pictureHeight) {
  if (view.Width <= 0 || view.Height <= 0 || pictureHeight <= 0) return view;
  // Texels a pixel at the centre: the picture's rows span 180°, the view's its field of view.
  const float texelsPerPixel = float(pictureHeight) / kPi * 2 * std::tan(view.VerticalFieldOfView * kPi / 360.0f) /
                               float(view.Height);
  if (!(texelsPerPixel < 1)) return view;
  CameraView coarse = view;
  coarse.Width = std::max(1, static_cast<int>(std::ceil(float(view.Width) * texelsPerPixel)));
  coarse.Height = std::max(1, static_cast<int>(std::ceil(float(view.Height) * texelsPerPixel)));
  return coarse;
}

void SkyRemap::RowCoordinates(const CameraView& view, int row, Vector2* out) {
  if (view.Width <= 0 || view.Height <= 0) return;
  const Eye eye(view);
  const int y = std::clamp(row, 0, view.Height - 1);
  const CellRow cells(eye, std::min(y / CellSize, CellRows(view.Height) - 1));
  cells.Row(y, out);
}

}  // namespace Engine
