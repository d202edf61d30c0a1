// The comparison for `qvchart view`: a plain GTK 4 application (GtkApplication, its own main loop) that shows
// the first chart panel of a form in the GTK host and nothing else.
//
//   qv_plain_gtk_view FORM
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "qv/QVChart.h"
#include "qv/gtk/GtkHost.h"

namespace {

struct TView {
  std::unique_ptr<qv::TForm> Form;
  qv::TQVCustomChartPanel* Panel = nullptr;
  std::unique_ptr<qv::TGtkHost> Host;
};

void OnActivate(GtkApplication* App, gpointer Data) {
  auto* view = static_cast<TView*>(Data);
  view->Host = std::make_unique<qv::TGtkHost>(view->Panel);
  GtkWidget* window = gtk_application_window_new(App);
  gtk_window_set_title(GTK_WINDOW(window), "plain-gtk-view");
  gtk_window_set_default_size(GTK_WINDOW(window), int(view->Panel->GetWidth()), int(view->Panel->GetHeight()));
  gtk_window_set_child(GTK_WINDOW(window), view->Host->Widget());
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_plain_gtk_view FORM\n");
    return 2;
  }
  TView view;
  view.Form = qv::ReadFormFile(argv[1]);
  for (int i = 0; i < view.Form->ComponentCount() && view.Panel == nullptr; ++i)
    if (auto* panel = dynamic_cast<qv::TQVCustomChartPanel*>(view.Form->GetComponent(i))) view.Panel = panel;
  if (view.Panel == nullptr) {
    std::fprintf(stderr, "qv_plain_gtk_view: no chart panel in %s\n", argv[1]);
    return 1;
  }
  gtk_init();
  GtkApplication* app = gtk_application_new("org.qvchart.PlainView", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(&OnActivate), &view);
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  view.Host.reset();
  return status;
}
