#include "dialogs.hpp"

#include <memory>
#include <system_error>

#include "main_thread.hpp"
#include "tavlore/config.hpp"
#include "tavlore/file_types.hpp"

namespace tavlore {
namespace {

namespace fs = std::filesystem;
using main_thread::Handover;
using tavlore_lib::DialogAnswer;
using tavlore_lib::FileFilter;

// The chooser moves the keyboard focus to its location entry on the press of
// Ctrl+L (or of a "/" typed over its recent files), while the bar that holds
// the entry is slid in, and the entry realised, only from the bar's next
// frame on. Until then every key (the rest of the shortcut, the first
// characters of a typed path) went to the unrealised entry and was lost, each
// with "gtk_widget_event: assertion 'WIDGET_REALIZED_FOR_EVENT'". A widget
// that a shown chooser gives the focus is realised at once, so that the keys
// reach it; it is drawn when its bar shows it.
gboolean realise_chooser_focus(GSignalInvocationHint*, guint count, const GValue* values,
                               gpointer) {
  if (count < 2) return TRUE;
  auto* window = static_cast<GObject*>(g_value_get_object(&values[0]));
  auto* focus = static_cast<GObject*>(g_value_get_object(&values[1]));
  if (GTK_IS_FILE_CHOOSER_DIALOG(window) && GTK_IS_WIDGET(focus) &&
      gtk_widget_get_realized(GTK_WIDGET(window)) && !gtk_widget_get_realized(GTK_WIDGET(focus)))
    gtk_widget_realize(GTK_WIDGET(focus));
  return TRUE;
}

void realise_chooser_focus_from_now_on() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_signal_add_emission_hook(g_signal_lookup("set-focus", GTK_TYPE_WINDOW), 0,
                             realise_chooser_focus, nullptr, nullptr);
}

}  // namespace

DialogAnswer Dialogs::pick_file_to_open(const std::vector<FileFilter>& filters) {
  return file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, filters, "").first;
}

// The chooser confirms overwriting the name it was given; when the name
// lacks the extension of the chosen type, the extension is added and, if
// that names an existing file, the user is asked again.
DialogAnswer Dialogs::pick_file_to_save(const std::vector<FileFilter>& filters,
                                        const std::string& suggested_name) {
  std::string name = suggested_name;
  for (;;) {
    auto [answer, filter] = file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, filters, name);
    if (!answer.path()) return answer;
    fs::path path = *answer.path();
    if (!file_types::add_missing_extension(path, filters, filter)) return answer;
    std::error_code error;
    if (!fs::exists(path, error) || confirm_replace(path)) return DialogAnswer::chosen(path);
    name = path.filename().string();
  }
}

void Dialogs::show_message(const std::string& message, const std::optional<std::string>& title,
                           tavlore_lib::Responder responder) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_INFO,
      GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog),
                       title ? title->c_str() : std::string(config::PRODUCT_NAME).c_str());
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
        static_cast<tavlore_lib::Responder*>(data)->succeed("null");
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      new tavlore_lib::Responder(std::move(responder)),
      [](gpointer data, GClosure*) { delete static_cast<tavlore_lib::Responder*>(data); },
      GConnectFlags{});
  gtk_widget_show(dialog);
}

void Dialogs::cancel_open() {
  while (!open_.empty()) finish(*open_.begin(), DialogAnswer::cancelled(), 0);
}

// Shows the chooser on the main thread and waits for the answer, with the
// index of the type the user chose (or filters.size()).
std::pair<DialogAnswer, std::size_t> Dialogs::file_dialog(GtkFileChooserAction action,
                                                          const std::vector<FileFilter>& filters,
                                                          const std::string& name) {
  using Result = std::pair<DialogAnswer, std::size_t>;
  if (stopping_ || g_main_context_is_owner(g_main_context_default()))
    return {DialogAnswer::cancelled(), 0};
  auto handover = std::make_shared<Handover<Result>>();
  main_thread::post([this, action, filters, name, handover] {
    open_chooser(action, filters, name, [handover](DialogAnswer answer, std::size_t filter) {
      handover->give(Result{std::move(answer), filter});
    });
  });
  return handover->wait(stopping_, Result{DialogAnswer::cancelled(), 0});
}

void Dialogs::open_chooser(GtkFileChooserAction action, const std::vector<FileFilter>& filters,
                           const std::string& name,
                           std::function<void(DialogAnswer, std::size_t)> done) {
  if (stopping_) return done(DialogAnswer::cancelled(), 0);
  bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  realise_chooser_focus_from_now_on();
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, parent_, action, save ? "_Save" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* request = new Request{this, chooser, filters, {}, std::move(done)};
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& ext : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), gtk_filter);
    request->gtk_filters.push_back(gtk_filter);
  }
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    if (!name.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
  }
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), request);
  open_.insert(request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void Dialogs::on_chooser_response(GtkNativeDialog*, gint response, gpointer data) {
  auto* request = static_cast<Request*>(data);
  DialogAnswer answer = DialogAnswer::cancelled();
  std::size_t filter = request->filters.size();
  if (response == GTK_RESPONSE_ACCEPT) {
    answer = chosen_file(GTK_FILE_CHOOSER(request->chooser));
    GtkFileFilter* selected = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(request->chooser));
    for (std::size_t i = 0; i < request->gtk_filters.size(); ++i) {
      if (request->gtk_filters[i] == selected) filter = i;
    }
  }
  request->dialogs->finish(request, std::move(answer), filter);
}

DialogAnswer Dialogs::chosen_file(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (file == nullptr) return DialogAnswer::cancelled();
  gchar* path = g_file_get_path(file);
  DialogAnswer answer = DialogAnswer::cancelled();
  if (path != nullptr) {
    answer = DialogAnswer::chosen(path);
  } else {
    gchar* uri = g_file_get_uri(file);
    answer = DialogAnswer::unusable(std::string("The chosen file is not on this computer: ") + uri);
    g_free(uri);
  }
  g_free(path);
  g_object_unref(file);
  return answer;
}

void Dialogs::finish(Request* request, DialogAnswer answer, std::size_t filter) {
  if (open_.erase(request) == 0) return;
  request->done(std::move(answer), filter);
  g_signal_handlers_disconnect_by_data(request->chooser, request);
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(request->chooser));
  // The chooser is let go once the event that closed it (a click, a key, a
  // double-click on a file) has gone through its widgets.
  g_idle_add(
      [](gpointer chooser) -> gboolean {
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
        g_object_unref(chooser);
        return G_SOURCE_REMOVE;
      },
      request->chooser);
  delete request;
}

// Asks, on the main thread, whether to replace an existing file.
bool Dialogs::confirm_replace(const fs::path& path) {
  auto handover = std::make_shared<Handover<bool>>();
  main_thread::post([this, path, handover] {
    GtkWidget* dialog = gtk_message_dialog_new(
        parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "A file named \u201c%s\u201d already exists. Do you want to replace it?",
        path.filename().c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace",
                           GTK_RESPONSE_ACCEPT, nullptr);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
          (*static_cast<std::shared_ptr<Handover<bool>>*>(data))
              ->give(response == GTK_RESPONSE_ACCEPT);
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new std::shared_ptr(handover),
        [](gpointer data, GClosure*) {
          delete static_cast<std::shared_ptr<Handover<bool>>*>(data);
        },
        GConnectFlags{});
    gtk_widget_show(dialog);
  });
  return handover->wait(stopping_, false);
}

}  // namespace tavlore
