// The installer package of the desktop program. With the single argument "/S"
// it installs silently and exits 0 on success, 1 on failure. Started any
// other way it shows a small window (confirm, progress, done) and installs the
// same way: exit 0 installed, 1 failed, 2 cancelled or no display.
//
// A test build's package also honours MOVARK_TEST_PACKAGE_HOLD, a folder: a
// silent install first leaves "held" there and waits until "release" appears
// (or the folder goes away), so that a test sees the setup page while the
// install runs, however quick the install is.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "build_options.h"
#include "setup/package/install.h"

namespace {

struct Ui {
  GtkWidget* window = nullptr;
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* action = nullptr;
  guint pulse = 0;
  bool installing = false;
  bool finished = false;
  int exit_code = 2;
  std::string result = "cancelled";
};

struct Outcome {
  Ui* ui;
  platform::Result<void> result;
};

gboolean pulse(gpointer data) {
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<Ui*>(data)->progress));
  return G_SOURCE_CONTINUE;
}

gboolean on_installed(gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  Ui* ui = outcome->ui;
  ui->installing = false;
  ui->finished = true;
  g_source_remove(ui->pulse);
  gtk_widget_hide(ui->progress);
  if (outcome->result) {
    ui->exit_code = 0;
    ui->result = "ok";
    gtk_label_set_text(GTK_LABEL(ui->label), "Movark 1.0.21 is installed.");
  } else {
    ui->exit_code = 1;
    ui->result = "error: " + outcome->result.error();
    gtk_label_set_text(GTK_LABEL(ui->label),
                       ("Installation failed: " + outcome->result.error()).c_str());
  }
  gtk_button_set_label(GTK_BUTTON(ui->action), "Close");
  gtk_widget_set_sensitive(ui->action, TRUE);
  // The button lost the focus while it was insensitive; Return closes again.
  gtk_widget_grab_focus(ui->action);
  delete outcome;
  return G_SOURCE_REMOVE;
}

void on_action(GtkButton*, gpointer data) {
  auto* ui = static_cast<Ui*>(data);
  if (ui->finished) {
    gtk_main_quit();
    return;
  }
  ui->installing = true;
  gtk_widget_hide(ui->cancel);
  gtk_widget_set_sensitive(ui->action, FALSE);
  gtk_label_set_text(GTK_LABEL(ui->label), "Installing Movark 1.0.21…");
  gtk_widget_show(ui->progress);
  ui->pulse = g_timeout_add(100, pulse, ui);
  std::thread([ui] {
    g_idle_add(on_installed, new Outcome{ui, movark::package::install_from_self()});
  }).detach();
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // The install runs to its end; the window waits for it.
  if (static_cast<Ui*>(data)->installing) return TRUE;
  gtk_main_quit();
  return TRUE;
}

int run_interactive() {
  if (!gtk_init_check(nullptr, nullptr)) {
    movark::package::log_run("interactive", "error: cannot open the display");
    return 2;
  }
  Ui ui;
  ui.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ui.window), "Movark Setup");
  gtk_window_set_default_size(GTK_WINDOW(ui.window), 420, 160);
  gtk_window_set_resizable(GTK_WINDOW(ui.window), FALSE);
  gtk_window_set_position(GTK_WINDOW(ui.window), GTK_WIN_POS_CENTER);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(box), 20);
  ui.label = gtk_label_new("Install Movark 1.0.21 for this user?");
  gtk_label_set_line_wrap(GTK_LABEL(ui.label), TRUE);
  ui.progress = gtk_progress_bar_new();
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 8);
  ui.cancel = gtk_button_new_with_label("Cancel");
  ui.action = gtk_button_new_with_label("Install");
  gtk_container_add(GTK_CONTAINER(buttons), ui.cancel);
  gtk_container_add(GTK_CONTAINER(buttons), ui.action);
  gtk_box_pack_start(GTK_BOX(box), ui.label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), ui.progress, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(ui.window), box);
  g_signal_connect(ui.action, "clicked", G_CALLBACK(on_action), &ui);
  g_signal_connect_swapped(ui.cancel, "clicked", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(ui.window, "delete-event", G_CALLBACK(on_delete), &ui);
  gtk_widget_show_all(ui.window);
  gtk_widget_hide(ui.progress);
  gtk_widget_grab_focus(ui.action);
  gtk_main();
  movark::package::log_run("interactive", ui.result);
  return ui.exit_code;
}

void hold_for_test() {
  if constexpr (build_options::kTestBuild) {
    const char* folder = std::getenv("MOVARK_TEST_PACKAGE_HOLD");
    if (!folder || !*folder) return;
    std::string held = std::string(folder) + "/held";
    std::string release = std::string(folder) + "/release";
    std::ofstream(held).close();
    while (::access(release.c_str(), F_OK) != 0 && ::access(folder, F_OK) == 0) ::usleep(20000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "/S") {
    hold_for_test();
    auto result = movark::package::install_from_self();
    movark::package::log_run("silent", result ? "ok" : "error: " + result.error());
    return result ? 0 : 1;
  }
  return run_interactive();
}
