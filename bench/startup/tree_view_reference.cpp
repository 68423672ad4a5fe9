// What a minimal Qt program pays to show the same channels as the program: it reads countries.xml
// and categories.xml from the current folder with pugixml, puts every country and every category
// with the names of its channels into a QStandardItemModel, and shows them in a QTreeView, folded
// as the program's channel bar starts. When the program has stored playlists (the .m3u8 copies in
// $XDG_DATA_HOME/Vistrel/playlists), their entries follow as one row per group-title, as the
// program's bar shows them; --directory-only leaves them out. Timed from process start to the
// tree's first painting; bench/startup/run.sh compares the program with it.
#include "FirstPaintReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string_view>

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

// The value of a double-quoted attribute of an #EXTINF line, or an empty view.
std::string_view Attribute(std::string_view line, std::string_view name) {
    const size_t at = line.find(name);
    if (at == std::string_view::npos) {
        return {};
    }
    const size_t start = at + name.size();
    const size_t end = line.find('"', start);
    return end == std::string_view::npos ? std::string_view() : line.substr(start, end - start);
}

// A row per group-title in order of first appearance, each entry's name (after the last quote's
// comma) below it. Enough for the generated playlists the benchmark stores.
void AddPlaylist(QStandardItemModel& model, const QString& file) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = input.readAll();
    const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    std::map<std::string_view, QStandardItem*> groups;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        if (line.substr(0, 8) != "#EXTINF:") {
            continue;
        }
        const size_t comma = line.find(',', line.rfind('"') == std::string_view::npos ? 0 : line.rfind('"'));
        const std::string_view name = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        const std::string_view groupName = Attribute(line, "group-title=\"");
        QStandardItem*& group = groups[groupName];
        if (group == nullptr) {
            group = new QStandardItem(QString::fromUtf8(groupName.data(), static_cast<int>(groupName.size())));
            model.appendRow(group);
        }
        group->appendRow(new QStandardItem(QString::fromUtf8(name.data(), static_cast<int>(name.size()))));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardItemModel model;
    AddGroups(model, "countries.xml", "country");
    AddGroups(model, "categories.xml", "category");
    if (!(argc > 1 && std::strcmp(argv[1], "--directory-only") == 0)) {
        const QDir playlists(qEnvironmentVariable("XDG_DATA_HOME") + "/Vistrel/playlists");
        for (const QString& file : playlists.entryList({"*.m3u8", "*.m3u"}, QDir::Files, QDir::Name)) {
            AddPlaylist(model, playlists.filePath(file));
        }
    }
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
