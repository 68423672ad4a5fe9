// What a minimal Qt program pays to show the directory's channels: it reads countries.xml and
// categories.xml from the current folder with pugixml, puts every country and every category with
// the names of its channels into a QStandardItemModel, and shows them in a QTreeView, folded as the
// program's channel bar starts. Timed from process start to the tree's first painting;
// bench/startup/run.sh compares the program with it.
#include "FirstPaintReport.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTreeView>
#include <pugixml.hpp>

namespace {

// One top-level row per group element (<country> or <category>), its channels' names below it.
void AddGroups(QStandardItemModel& model, const char* file, const char* groupElement) {
    pugi::xml_document document;
    if (!document.load_file(file)) {
        return;
    }
    for (pugi::xml_node group : document.document_element().children(groupElement)) {
        auto* groupItem = new QStandardItem(QString::fromUtf8(group.attribute("name").value()));
        for (pugi::xml_node channel : group.children("channel")) {
            groupItem->appendRow(new QStandardItem(QString::fromUtf8(channel.child_value("name"))));
        }
        model.appendRow(groupItem);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardItemModel model;
    AddGroups(model, "countries.xml", "country");
    AddGroups(model, "categories.xml", "category");
    QMainWindow window;
    window.resize(1024, 700);
    auto* tree = new QTreeView(&window);
    tree->setHeaderHidden(true);
    tree->setModel(&model);
    window.setCentralWidget(tree);
    vistrel::bench::TFirstPaintReport report;
    tree->viewport()->installEventFilter(&report);
    window.show();
    return QApplication::exec();
}
