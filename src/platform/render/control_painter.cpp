/*
 * Paints a dialog's controls into a window surface, with paint_control choosing the painter by
 * control class. Painters lay down edges and fills first and text and focus marks last, since
 * later drawing covers earlier. Painting also changes state: entry fields and list boxes bring
 * their scroll positions in the shared ViewState into range and store them there, so the next
 * paint starts from the corrected values.
 */
#include "platform/render/control_painter.h"

#include <algorithm>

#include "platform/api/pmwin.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/icon_pixels.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"
#include "platform/render/edges.h"
#include "platform/render/screen_renderer.h"
#include "platform/render/system_icons.h"
#include "platform/render/text_painter.h"

namespace korvi::platform::render {
namespace {

constexpr int BUTTON_EDGE = 2;
// Must equal the rim that the field, list and combination box painters draw as two one-pixel
// rings.
constexpr int FIELD_EDGE = 2;
// Blank columns before the text; an entry field reserves the same at its right.
constexpr int TEXT_MARGIN = 2;
constexpr int FOCUS_GAP = 2;  // between a button's label and its focus mark
constexpr Rgb TRACK_COLOUR = 0xe6e6e6;

// Halving drops the odd pixel: a 16-pixel line in 21 pixels starts 2 down. A line taller than the
// rectangle starts above it, so callers pass draw_text a clip.
int centred_top(const ScreenRect& rect, const FontFace& face) {
  return rect.y + (rect.height - line_height(face)) / 2;
}

void draw_push_button(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                      ControlState state) {
  const FontFace& face = dialog_font();
  surface.fill_top_down(rect, scheme::BUTTON_FACE);
  // The default button's outline is two pixels, the others' one.
  const int outline = state.isDefault ? 2 : 1;
  for (int i = 0; i < outline; ++i) draw_outline(surface, inset(rect, i), scheme::OUTLINE);
  // The relief begins inside the outline, so the default button's face is one pixel smaller on
  // each side.
  const ScreenRect face_rect = inset(rect, outline);
  draw_edge(surface, face_rect, state.pressed ? Relief::Sunken : Relief::Raised,
            state.pressed ? 1 : BUTTON_EDGE);

  const ButtonLabel label = button_label(control.text);
  const int width = text_width(label.text, face);
  // The label, its underline and the focus mark all derive from x and top, so this one shift moves
  // them together when the button is pressed.
  const int shift = state.pressed ? 1 : 0;
  const int x = rect.x + (rect.width - width) / 2 + shift;
  const int top = centred_top(rect, face) + shift;
  const Rgb colour = control.enabled ? scheme::WINDOW_TEXT : scheme::DISABLED_TEXT;
  const ScreenRect clip = inset(face_rect, 1);
  draw_text(surface, x, top, label.text, face, colour, clip);
  // An index at or past the end of the label means there is no letter to underline.
  if (label.mnemonic < label.text.size()) {
    const int from = x + text_advance(label.text, label.mnemonic, face);
    const int to = x + text_advance(label.text, label.mnemonic + 1, face) - 1;
    surface.fill_top_down({from, top + face.ascent, to - from, 1}, colour);
  }
  if (state.focused) {
    // Widened on both sides: a label 40 pixels wide gets a mark of 44.
    const ScreenRect mark{x - FOCUS_GAP, top, width + 2 * FOCUS_GAP, line_height(face)};
    draw_dotted_outline(surface, mark, scheme::WINDOW_TEXT);
  }
}

void draw_static_text(WindowSurface& surface, const Control& control, const ScreenRect& rect) {
  const FontFace& face = dialog_font();
  const bool wordBreak = (control.style & DT_WORDBREAK) != 0;
  auto lines = wrap_text(control.text, rect.width, wordBreak, face);
  const int height = line_height(face);
  // The first lines that the control's height holds (at least one), as the
  // terminal shows them: a two-line text in a one-line static shows its first.
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(rect.height / height, 1))));
  // Vertical centring counts the lines left after the cut: two 16-pixel lines in a height of 40
  // start 4 down.
  int top = rect.y;
  if (control.style & DT_VCENTER)
    top += (rect.height - static_cast<int>(lines.size()) * height) / 2;
  const Rgb colour = control.enabled ? scheme::WINDOW_TEXT : scheme::DISABLED_TEXT;
  for (const auto& line : lines) {
    const int width = text_width(line, face);
    int x = rect.x;
    // Centring is tested first, so it wins when both alignment bits are set.
    if (control.style & DT_CENTER)
      x += (rect.width - width) / 2;
    else if (control.style & DT_RIGHT)
      x += rect.width - width;
    draw_text(surface, x, top, line, face, colour, rect);
    top += height;
  }
}

void draw_entry_field(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                      ControlState state, ViewState& view) {
  const FontFace& face = dialog_font();
  draw_edge(surface, rect, Relief::Sunken, 1);
  draw_edge(surface, inset(rect, 1), Relief::Sunken, 1);
  // Painted over the inner ring's top and left, so it must follow draw_edge; the ring's bottom and
  // right sides stay.
  surface.fill_top_down({rect.x + 1, rect.y + 1, rect.width - 2, 1}, scheme::OUTLINE);
  surface.fill_top_down({rect.x + 1, rect.y + 1, 1, rect.height - 2}, scheme::OUTLINE);
  const ScreenRect inner = inset(rect, FIELD_EDGE);
  surface.fill_top_down(inner, scheme::FIELD);
  // The text scrolls only as far as keeps the caret inside the field.
  const int visible = std::max(inner.width - 2 * TEXT_MARGIN, 1);
  const int caretPen = text_advance(control.text, control.caret, face);
  // A field painted for the first time gets an entry of 0 here. The reference makes the corrected
  // scroll last until the next paint.
  int& scroll = view.entryScroll[control.hwnd];
  // With 100 pixels visible, a caret at 130 moves a scroll of 0 to 31, putting the caret in the
  // last visible column. A caret then moved back to 20 pulls the scroll to 20.
  scroll = keep_in_view(scroll, caretPen, visible);
  const int x = inner.x + TEXT_MARGIN - scroll;
  const int top = centred_top(inner, face);
  draw_text(surface, x, top, control.text, face,
            control.enabled ? scheme::WINDOW_TEXT : scheme::DISABLED_TEXT, inner);
  // The fill is given no clip, so the caret's top and height are limited to the field by hand.
  if (state.focused)
    surface.fill_top_down(
        {x + caretPen, std::max(top, inner.y), 1, std::min(line_height(face), inner.height)},
        scheme::WINDOW_TEXT);
}

// A scroll bar's parts: an arrow button at each end, the track between them
// and, when there is something to scroll, the raised thumb on it.
struct BarParts {
  // These refer to the caller's rectangles, so a BarParts must not outlive them; draw_list_box
  // builds each one within the call that uses it.
  const ScreenRect& before;
  const ScreenRect& after;
  const ScreenRect& track;
  const ScreenRect& thumb;
  Direction towardsBefore;
  Direction towardsAfter;
};

void draw_scroll_bar(WindowSurface& surface, const BarParts& bar, bool scrollable) {
  draw_arrow_button(surface, bar.before, bar.towardsBefore, scrollable);
  draw_arrow_button(surface, bar.after, bar.towardsAfter, scrollable);
  surface.fill_top_down(bar.track, TRACK_COLOUR);
  // With nothing to scroll the thumb's rectangle is not used and the track stays bare.
  if (scrollable) {
    surface.fill_top_down(bar.thumb, scheme::BUTTON_FACE);
    draw_edge(surface, bar.thumb, Relief::Raised, 1);
  }
}

void draw_list_box(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                   ControlState state, ViewState& view) {
  const FontFace& face = dialog_font();
  ListScroll& scroll = view.lists[control.hwnd];
  // Comes before the clamp so that a program's index past the end is corrected too: 9 in a list of
  // 10 lines with 4 rows becomes 6. The index seen stays 9, so the next paint does not apply it
  // again over the user's scrolling.
  follow_program_top(control.topIndex, scroll.programTop, scroll.top);
  // This first layout supplies the row count and the largest sideways offset that the two clamps
  // need.
  ListParts parts = list_parts(control, rect, scroll);
  scroll.top = clamp_top_line(scroll.top, control.items.size(), parts.rows);
  scroll.offset = std::clamp(scroll.offset, 0, parts.lastOffset);
  // Laid out again because the first result was built from a scroll position that the clamps may
  // have changed.
  parts = list_parts(control, rect, scroll);

  draw_edge(surface, rect, Relief::Sunken, 1);
  draw_outline(surface, inset(rect, 1), scheme::OUTLINE);
  surface.fill_top_down(parts.text, scheme::FIELD);
  const int itemHeight = list_item_height();
  for (int r = 0; r < parts.rows; ++r) {
    const std::size_t index = scroll.top + static_cast<std::size_t>(r);
    // A list shorter than its box leaves the remaining rows in the field colour.
    if (index >= control.items.size()) break;
    const ScreenRect line{parts.text.x, parts.text.y + r * itemHeight, parts.text.width,
                          itemHeight};
    const bool selected = index == control.selection;
    if (selected) surface.fill_top_down(line, scheme::SELECTION);
    // The sideways offset moves the text but not the highlight, which spans the whole line; the
    // clip cuts what runs out of the text area.
    draw_text(surface, line.x + TEXT_MARGIN - scroll.offset, line.y, control.items[index], face,
              selected ? scheme::SELECTION_TEXT : scheme::WINDOW_TEXT, parts.text);
    // Without a selection the mark goes on the first visible row, whichever item that is. A
    // selected line scrolled out of view shows no mark.
    if (state.focused && (selected || (control.selection == NO_INDEX && r == 0)))
      draw_dotted_outline(surface, line, selected ? scheme::SELECTION_TEXT : scheme::WINDOW_TEXT);
  }
  // The loop above stops before drawing anything in an empty list, so the focus is marked where
  // its first line would stand.
  if (state.focused && control.items.empty())
    draw_dotted_outline(surface, {parts.text.x, parts.text.y, parts.text.width, itemHeight},
                        scheme::WINDOW_TEXT);
  // The vertical bar is drawn even when all lines fit, but then without a thumb.
  draw_scroll_bar(surface,
                  {parts.upArrow, parts.downArrow, parts.verticalTrack, parts.verticalThumb,
                   Direction::Up, Direction::Down},
                  control.items.size() > static_cast<std::size_t>(parts.rows));
  if (parts.horizontal) {
    draw_scroll_bar(surface,
                    {parts.leftArrow, parts.rightArrow, parts.horizontalTrack,
                     parts.horizontalThumb, Direction::Left, Direction::Right},
                    parts.lastOffset > 0);
    // The corner between the two bars.
    surface.fill_top_down({parts.upArrow.x, parts.leftArrow.y, SCROLL_BAR_SIZE, SCROLL_BAR_SIZE},
                          scheme::BUTTON_FACE);
  }
}

void draw_combo_box(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                    ControlState state) {
  const FontFace& face = dialog_font();
  const ScreenRect field = combo_field(rect);
  draw_edge(surface, field, Relief::Sunken, 1);
  draw_outline(surface, inset(field, 1), scheme::OUTLINE);
  const ScreenRect inner = inset(field, FIELD_EDGE);
  // The button takes a fixed width from the right end of the field, and the text area stops where
  // it begins.
  const ScreenRect button{inner.right() - SCROLL_BAR_SIZE, inner.y, SCROLL_BAR_SIZE, inner.height};
  const ScreenRect text{inner.x, inner.y, inner.width - SCROLL_BAR_SIZE, inner.height};
  // An index outside the items leaves the field blank, and this test also guards the item access
  // below.
  const bool chosen = control.selection < control.items.size();
  // Focus shows as the selection colour across the text area, even when no item is chosen.
  surface.fill_top_down(text, state.focused ? scheme::SELECTION : scheme::FIELD);
  if (chosen)
    draw_text(surface, text.x + TEXT_MARGIN, centred_top(text, face),
              control.items[control.selection], face,
              state.focused ? scheme::SELECTION_TEXT : scheme::WINDOW_TEXT, text);
  draw_arrow_button(surface, button, Direction::Down, control.enabled);
}

void draw_static_icon(WindowSurface& surface, const Control& control, const ScreenRect& rect) {
  // A system icon is found through the control's resource and ignores iconImage. Any other icon
  // without an image draws nothing.
  if ((control.style & SS_KIND_MASK) == SS_SYSICON) {
    draw_system_icon(surface, system_icon_of_pointer(control.resource), rect.x, rect.y);
    return;
  }
  if (control.iconImage != nullptr) draw_icon(surface, *control.iconImage, rect.x, rect.y);
}

}  // namespace

void draw_icon(WindowSurface& surface, const IconResource& icon, int x, int y) {
  for (int row = 0; row < ICON_SIZE; ++row)
    for (int column = 0; column < ICON_SIZE; ++column) {
      // A pixel without a colour is skipped, so what was painted beneath the icon shows through.
      if (const auto colour = icon_pixel(icon, column, row))
        surface.set_top_down(x + column, y + row, colour_value(*colour));
    }
}

void paint_control(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                   ControlState state, ViewState& view) {
  switch (control.controlClass) {
    // A frame paints nothing here, and neither does a static that is neither an icon nor text.
    case ControlClass::Frame: return;
    case ControlClass::Static:
      if (is_icon(control))
        draw_static_icon(surface, control, rect);
      else if ((control.style & SS_KIND_MASK) == SS_TEXT)
        draw_static_text(surface, control, rect);
      return;
    case ControlClass::PushButton: return draw_push_button(surface, control, rect, state);
    case ControlClass::EntryField: return draw_entry_field(surface, control, rect, state, view);
    case ControlClass::ListBox: return draw_list_box(surface, control, rect, state, view);
    case ControlClass::ComboBox: return draw_combo_box(surface, control, rect, state);
  }
}

}  // namespace korvi::platform::render
