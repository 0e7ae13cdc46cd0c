/*
 * Builds Qt fonts for the core to measure text with, and reports the screen resolution that font
 * sizes are based on. Each QtFont computes its QFontMetrics once from its QFont. ScreenDpi reads
 * the primary screen only on the interface thread and caches the value for other threads.
 */
#include "platform/qt/QtFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtSupport.h"

namespace quadrell::qt {

namespace {
// Glyphs larger than this are not useful on a screen and cost much memory to render.
constexpr int kMaxPixelHeight = 1000;
}  // namespace

FontMetrics QtFont::Metrics() const {
  FontMetrics m;
  m.ascent = metrics_.ascent();
  m.descent = metrics_.descent();
  m.height = metrics_.height();
  m.averageCharWidth = metrics_.averageCharWidth();
  return m;
}

int QtFont::TextWidth(std::u16string_view text) const { return metrics_.horizontalAdvance(ToQString(text)); }

std::unique_ptr<PlatformFont> QtFontBackend::CreateFont(std::u16string_view face, int pixelHeight, uint32_t flags) {
  QFont font(ToQString(face));
  // The height is clamped, so 0 becomes 1 and 5000 becomes 1000.
  font.setPixelSize(std::clamp(pixelHeight, 1, kMaxPixelHeight));
  font.setWeight((flags & kFontFlagBold) ? QFont::Bold : QFont::Normal);
  font.setItalic((flags & kFontFlagItalic) != 0);
  font.setUnderline((flags & kFontFlagUnderline) != 0);
  font.setStrikeOut((flags & kFontFlagStrikeOut) != 0);
  if (flags & kFontFlagHighQuality) font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality));
  return std::make_unique<QtFont>(font);
}

std::vector<std::u16string> QtFontBackend::InstalledFamilies() {
  std::vector<std::u16string> families;
  for (const QString& family : QFontDatabase::families()) families.push_back(FromQString(family));
  return families;
}

// When made on the interface thread, this seeds the cached resolution; otherwise the cache keeps
// 96 until ScreenDpi runs there.
QtFontBackend::QtFontBackend() { ScreenDpi(); }

int QtFontBackend::ScreenDpi() {
  // Before the application object exists, or on any other thread, the last cached value is
  // returned without touching the screens.
  if (!qApp || QThread::currentThread() != qApp->thread()) return dpi_.load(std::memory_order_relaxed);
  QScreen* screen = QGuiApplication::primaryScreen();
  int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
  // A missing screen or a reading that rounds to zero or below falls back to 96.
  if (dpi <= 0) dpi = 96;
  dpi_.store(dpi, std::memory_order_relaxed);
  return dpi;
}

QFont DefaultCanvasFont() {
  QFont font(QStringLiteral("Arial"));
  // Converts 10 points to pixels: at 96 dpi, 10 * 96 / 72 = 13 after integer division, with a
  // minimum of 1.
  font.setPixelSize(std::max(1, (10 * GetFontBackend().ScreenDpi()) / 72));
  return font;
}

}  // namespace quadrell::qt
