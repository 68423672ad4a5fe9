// Writes the translation template of the shipped directory's country and category names, which
// the channel bar shows in the interface language:
//   directory_names_pot <countries.xml> <categories.xml> <output.pot>
// The files are read as the program reads them; each name appears once, in file order, with the
// paths given here as its references, so the output depends on nothing but the two files.

#include "core/DirectoryFiles.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct TName {
    std::string Text;
    std::string Comment;
    std::vector<std::string> References;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char character : text) {
        switch (character) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += character;
        }
    }
    return quoted + '"';
}

class TNameList {
public:
    void Add(const std::string& text, const std::string& comment, const std::string& reference) {
        // An empty name is the header's key in a catalogue, and shows as it is anyway.
        if (text.empty()) {
            return;
        }
        auto [found, added] = index_.emplace(text, names_.size());
        if (added) {
            names_.push_back({text, comment, {reference}});
            return;
        }
        std::vector<std::string>& references = names_[found->second].References;
        if (references.back() != reference) {
            references.push_back(reference);
        }
    }

    void Write(std::ostream& out) const {
        out << "# Names of the countries and categories of the shipped channel directory, which the\n"
               "# channel bar shows in the interface language. Made by the build from the directory files.\n"
               "msgid \"\"\n"
               "msgstr \"\"\n"
               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
        for (const TName& name : names_) {
            out << "\n#. TRANSLATORS: " << name.Comment << '\n';
            out << "#:";
            for (const std::string& reference : name.References) {
                out << ' ' << reference;
            }
            out << "\nmsgid " << Quoted(name.Text) << "\nmsgstr \"\"\n";
        }
    }

private:
    std::vector<TName> names_;
    std::map<std::string, std::size_t> index_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: directory_names_pot <countries.xml> <categories.xml> <output.pot>\n";
        return 2;
    }
    const std::string countriesPath = argv[1];
    const std::string categoriesPath = argv[2];

    std::vector<std::unique_ptr<vistrel::TCountry>> countries;
    std::vector<std::unique_ptr<vistrel::TCategory>> categories;
    // The shipped files must read; an empty template would quietly drop every name.
    if (!vistrel::ReadCountriesFile(countriesPath, countries) || countries.empty()) {
        std::cerr << "directory_names_pot: no countries read from " << countriesPath << '\n';
        return 1;
    }
    if (!vistrel::ReadCategoriesFile(categoriesPath, categories) || categories.empty()) {
        std::cerr << "directory_names_pot: no categories read from " << categoriesPath << '\n';
        return 1;
    }

    TNameList names;
    for (const auto& country : countries) {
        names.Add(country->Name(), "name of a country, a group of the channel bar", countriesPath);
    }
    for (const auto& category : categories) {
        names.Add(category->Name(), "name of a category of channels, a group of the channel bar",
                  categoriesPath);
    }

    const std::filesystem::path output = argv[3];
    const std::filesystem::path partial = output.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        names.Write(out);
        if (!out.flush()) {
            std::cerr << "directory_names_pot: cannot write " << partial.string() << '\n';
            return 1;
        }
    }
    std::filesystem::rename(partial, output);
    return 0;
}
