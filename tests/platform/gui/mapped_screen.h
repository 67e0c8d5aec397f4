// A dialog on a painted screen of 640 by 480 pixels and the window's input
// mapping, with no display: what a key or click does, and what it shows.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend/window_model.h"
#include "platform/presentation/pointer_mapping.h"
#include "platform/render/framebuffer.h"
#include "platform/render/screen_renderer.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform::gui {

class MappedScreen : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 640, HEIGHT = 480;
  using Clock = PointerMapping::Clock;

  explicit MappedScreen(Rect frame) {
    dialog_.hwnd = 77;
    dialog_.frame = frame;
    desktop_.stack = {&dialog_};
    desktop_.screen = {WIDTH, HEIGHT};
  }

  void paint() { layout_ = render::render_screen(desktop_, view_, screen_); }
  Action map(const Key& key, Clock::time_point when = Clock::now()) {
    return mapping_.map(key, dialog_, layout_, view_, metrics_, when);
  }

  Dialog dialog_;
  Desktop desktop_;
  ViewState view_;
  ScreenLayout layout_;
  render::Framebuffer screen_{WIDTH, HEIGHT};
  render::PixelMetrics metrics_;
  PointerMapping mapping_{"window"};
};

}  // namespace korvi::platform::gui
