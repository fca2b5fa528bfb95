#include "web_view.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "tavlore/config.hpp"
#include "tavlore/permissions.hpp"

namespace tavlore::web_view {
namespace {

// Serves the embedded page with its content security policy.
void on_page_request(WebKitURISchemeRequest* request, gpointer page) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<assets::Served> served;
  if (config::is_page_url(uri)) {
    served = assets::resolve(*static_cast<const assets::AssetSet*>(page),
                             uri.substr(config::PAGE_ORIGIN.size()));
  }
  if (!served) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                "Not part of the embedded page: %s", uri.data());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::string(std::move(served->bytes));
  GBytes* data = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              config::CONTENT_SECURITY_POLICY.data());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

// Hands the address to the system's opener when it lies within the opener's scope.
void open_in_scope(std::string_view uri) {
  if (!permissions::open_url_refusal(uri, std::nullopt)) open_externally(std::string(uri));
}

// A request for a new window on an https address (the error dialog's report
// page) goes to the system's opener; every other is refused.
void open_new_window_externally(std::string_view uri) {
  if (uri.starts_with("https://")) open_in_scope(uri);
}

// No second window is ever made: the page's request for one (window.open)
// is answered without a view.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  open_new_window_externally(
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

// The page never navigates away and never gets a second window: every other
// address is refused, a clicked http, https or mailto link goes to the
// system's opener, and so does a link's request for a new window on an
// https address.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && config::is_page_url(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_new_window_externally(uri);
    return TRUE;
  }
  bool link =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (link &&
      (uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:"))) {
    open_in_scope(uri);
  }
  return TRUE;
}

// Alerts reach the page's own handler (a native message dialog); the web
// view shows no dialog of its own, and a confirmation is declined.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  }
  return TRUE;
}

// A click keeps the page's tooltips away until the pointer moves on: the
// press hides the one on show, but WebKit asked for the tooltip again while
// the pointer stayed on the clicked button, and it came back about a second
// later over the dialog the click opened (the Settings dialog, a chooser).
struct ClickedTooltips {
  bool held = false;
  double x = 0;
  double y = 0;
};

constexpr double MOVED_ON_PX = 4;

void hold_tooltips_after_clicks(WebKitWebView* view) {
  auto* state = new ClickedTooltips;
  g_object_set_data_full(G_OBJECT(view), "tavlore-clicked-tooltips", state,
                         [](gpointer data) { delete static_cast<ClickedTooltips*>(data); });
  gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK);
  g_signal_connect(view, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
                     auto* clicked = static_cast<ClickedTooltips*>(data);
                     clicked->held = true;
                     clicked->x = event->x_root;
                     clicked->y = event->y_root;
                     return FALSE;
                   }),
                   state);
  g_signal_connect(view, "motion-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventMotion* event, gpointer data) -> gboolean {
                     auto* clicked = static_cast<ClickedTooltips*>(data);
                     if (clicked->held && (std::abs(event->x_root - clicked->x) > MOVED_ON_PX ||
                                           std::abs(event->y_root - clicked->y) > MOVED_ON_PX)) {
                       clicked->held = false;
                     }
                     return FALSE;
                   }),
                   state);
  // Runs before WebKit's own handler, which it keeps from showing the tooltip.
  g_signal_connect(view, "query-tooltip",
                   G_CALLBACK(+[](GtkWidget* widget, gint, gint, gboolean, GtkTooltip*,
                                  gpointer data) -> gboolean {
                     if (!static_cast<ClickedTooltips*>(data)->held) return FALSE;
                     g_signal_stop_emission_by_name(widget, "query-tooltip");
                     return FALSE;
                   }),
                   state);
}

}  // namespace

WebKitWebView* create(const assets::AssetSet& page, WebKitUserContentManager* content) {
  WebKitWebContext* web = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::PAGE_SCHEME.data());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::PAGE_SCHEME.data());
  webkit_web_context_register_uri_scheme(web, config::PAGE_SCHEME.data(), on_page_request,
                                         const_cast<assets::AssetSet*>(&page), nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                            "user-content-manager", content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The page is text that scrolls: it is painted without the compositor's
  // GL layers, which, on a display without a GPU (software GL), held about
  // 150 MB of the web process with a one-line document, and half as much
  // again with a long one.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  hold_tooltips_after_clicks(view);
  return view;
}

void add_page_script(WebKitUserContentManager* content, const std::string& script) {
  const gchar* page_only[] = {"tavlore://localhost/*", nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_only, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
}

bool showing_page(WebKitWebView* view) {
  const gchar* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri != nullptr && config::is_page_url(uri);
}

bool open_externally(const std::string& url) {
  return g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);
}

}  // namespace tavlore::web_view
