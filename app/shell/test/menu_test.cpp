#include "tavlore/menu.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"

namespace tavlore::menu {
namespace {

std::string attribute(GMenuModel* model, int item, const char* name) {
  gchar* value = nullptr;
  if (!g_menu_model_get_item_attribute(model, item, name, "s", &value)) return {};
  std::string text = value;
  g_free(value);
  return text;
}

// A submenu as lines: "label -> action" per item and "--" between sections.
std::vector<std::string> lines_of(GMenuModel* submenu) {
  std::vector<std::string> lines;
  for (int s = 0; s < g_menu_model_get_n_items(submenu); ++s) {
    if (s > 0) lines.push_back("--");
    GMenuModel* section = g_menu_model_get_item_link(submenu, s, G_MENU_LINK_SECTION);
    for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
      lines.push_back(attribute(section, i, G_MENU_ATTRIBUTE_LABEL) + " -> " +
                      attribute(section, i, G_MENU_ATTRIBUTE_ACTION));
    }
    g_object_unref(section);
  }
  return lines;
}

TEST(MenuTest, TheBarHoldsThreeSubmenusWithTheirItemsInOrder) {
  GMenuModel* bar = build_menubar();
  ASSERT_EQ(g_menu_model_get_n_items(bar), 3);
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"Tavlore",
       {"About Tavlore -> app.about", "Settings... -> app.settings", "--", "Quit -> app.quit"}},
      {"Edit",
       {"Undo -> win.undo", "Redo -> win.redo", "--", "Cut -> win.cut", "Copy -> win.copy",
        "Paste -> win.paste", "Select All -> win.select-all"}},
      {"Window",
       {"Minimize -> win.minimize", "Maximize -> win.maximize", "--", "Close Window -> win.close"}},
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(attribute(bar, i, G_MENU_ATTRIBUTE_LABEL), expected[i].first);
    GMenuModel* submenu = g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(lines_of(submenu), expected[i].second) << expected[i].first;
    g_object_unref(submenu);
  }
  g_object_unref(bar);
}

TEST(MenuTest, SettingsHasControlCommaAndAboutNoShortcut) {
  std::vector<std::string> rows;
  for (const Accelerator& a : accelerators())
    rows.push_back(std::string(a.action) + " " + a.accelerator);
  EXPECT_EQ(rows, (std::vector<std::string>{"app.settings <Primary>comma", "app.quit <Primary>q",
                                            "win.undo <Primary>z", "win.redo <Primary><Shift>z",
                                            "win.cut <Primary>x", "win.copy <Primary>c",
                                            "win.paste <Primary>v", "win.select-all <Primary>a",
                                            "win.minimize <Primary>m", "win.close <Primary>w"}));
  // Every shortcut is one GTK reads (the key alone: modifiers need a display).
  for (const Accelerator& a : accelerators()) {
    guint key = 0;
    gtk_accelerator_parse(
        std::string(a.accelerator).substr(std::string(a.accelerator).rfind('>') + 1).c_str(), &key,
        nullptr);
    EXPECT_NE(key, 0u) << a.action;
  }
}

TEST(MenuTest, OwnItemsEmitTheirEventsAndOthersNothing) {
  tavlore_lib::testing::FakeShell shell;
  for (const char* id : {"about", "settings", "about", "quit", "About", "settings ", ""})
    handle_menu_event(shell, id);
  using tavlore_lib::testing::EmittedEvent;
  EXPECT_EQ(shell.events(),
            (std::vector<EmittedEvent>{
                {"show-about", "null"}, {"show-settings", "null"}, {"show-about", "null"}}));
}

}  // namespace
}  // namespace tavlore::menu
