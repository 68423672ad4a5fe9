/*
 * Streams an XMLTV guide from a gzip or plain file, or from memory, through libxml2's text reader.
 * TInput feeds the parser bytes while it checks for cancel and reports progress. TXmltvParser
 * follows elements by depth, gathers each channel or programme, and keeps its title, sub-title and
 * description by language rank. It hands each finished item to the sink. Read turns the parser's
 * end, the input's errors and the cancel flag into one status with a message.
 */
#include "guide/XmltvReader.h"

#include "guide/XmltvTime.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace vistrel {

namespace {

// No guide may make the parser open another file or address, whatever its DTD says.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    // A null input means the entity is not loaded at all.
    return nullptr;
}

void InitializeLibxml() {
    static std::once_flag once;
    // The loader is process-wide, so it is set once for all threads.
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

// Where the parser's bytes come from: a gzip (or plain) file through zlib, or a buffer.
struct TInput {
    gzFile File = nullptr;
    std::string_view Memory;
    // The file size from stat. gzoffset also counts compressed bytes, so progress compares like
    // with like.
    std::int64_t Total = 0;
    std::int64_t LastReported = 0;
    const TXmltvReadOptions* Options = nullptr;
    // Lets Read tell a cancel apart from the read error it makes the parser report.
    bool Cancelled = false;
    std::string Error;
};

bool CancelAsked(const TXmltvReadOptions& options) {
    // A relaxed load is enough, since only the flag itself is read.
    return options.Cancel != nullptr && options.Cancel->load(std::memory_order_relaxed);
}

int ReadInput(void* context, char* buffer, int length) {
    TInput& input = *static_cast<TInput*>(context);
    // Checked at each refill; returning -1 stops the parser with an error.
    if (CancelAsked(*input.Options)) {
        input.Cancelled = true;
        return -1;
    }
    if (input.File == nullptr) {
        // Returning 0 once the view is used up tells the parser the input has ended.
        const size_t count = std::min(input.Memory.size(), static_cast<size_t>(length));
        std::memcpy(buffer, input.Memory.data(), count);
        input.Memory.remove_prefix(count);
        return static_cast<int>(count);
    }
    const int count = gzread(input.File, buffer, static_cast<unsigned>(length));
    if (count < 0) {
        int code = 0;
        const char* text = gzerror(input.File, &code);
        // Z_ERRNO means the cause is a system error held in errno.
        input.Error = code == Z_ERRNO ? std::strerror(errno) : text;
        return -1;
    }
    if (input.Options->OnProgress) {
        const std::int64_t done = gzoffset(input.File);
        // About every megabyte, and once at the end.
        if (done - input.LastReported >= (1 << 20) || (count == 0 && done != input.LastReported)) {
            input.LastReported = done;
            input.Options->OnProgress(done, input.Total);
        }
    }
    return count;
}

// Does nothing, since the gzFile belongs to ReadXmltvFile's TGzDeleter.
int CloseInput(void*) {
    return 0;
}

void KeepFirstError(void* context, const xmlError* error) {
    auto& text = *static_cast<std::string*>(context);
    if (text.empty() && error != nullptr && error->level >= XML_ERR_ERROR && error->message != nullptr) {
        text = error->message;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        if (error->line > 0) {
            text += " (line " + std::to_string(error->line) + ")";
        }
    }
}

struct TGzDeleter {
    void operator()(gzFile file) const { gzclose(file); }
};

struct TReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// 0 for the interface language, 1 for English, 2 for any other or none.
int LanguageRank(std::string_view lang, std::string_view preferred) {
    // "en-GB" gives "en" and "pt_BR" gives "pt"; a code without a separator stays whole.
    auto primary = [](std::string_view code) { return code.substr(0, code.find_first_of("-_")); };
    auto same = [](std::string_view a, std::string_view b) {
        // Empty never matches, so a missing lang never ranks 0, even when the preferred language
        // is empty.
        if (a.size() != b.size() || a.empty()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            // Setting bit 0x20 folds ASCII case, so 'E' and 'e' compare equal.
            if ((a[i] | 0x20) != (b[i] | 0x20)) {
                return false;
            }
        }
        return true;
    };
    if (same(primary(lang), primary(preferred))) {
        return 0;
    }
    // With "de" preferred, "DE" ranks 0, "en-US" 1 and "fr" 2.
    return same(primary(lang), "en") ? 1 : 2;
}

// A text of the element being read, kept when its language ranks better than the one held.
struct TChoice {
    std::string Text;
    // 3 is worse than any real rank, so the first text of any language is taken.
    int Rank = 3;
};

enum class TField { None, DisplayName, Title, SubTitle, Description };

class TXmltvParser {
public:
    TXmltvParser(xmlTextReaderPtr reader, IXmltvSink& sink, const TXmltvReadOptions& options)
        : reader_(reader), sink_(sink), options_(options) {
        // Names interned in the reader's dictionary compare by address.
        tv_ = Intern("tv");
        channel_ = Intern("channel");
        programme_ = Intern("programme");
        displayName_ = Intern("display-name");
        icon_ = Intern("icon");
        title_ = Intern("title");
        subTitle_ = Intern("sub-title");
        desc_ = Intern("desc");
        // A programme's channel attribute shares the interned "channel" string.
        channelAttribute_ = channel_;
        startAttribute_ = Intern("start");
        stopAttribute_ = Intern("stop");
        langAttribute_ = Intern("lang");
    }

    // 1 at the end of the document, 0 when the parser stopped at an error, -1 when the root is not
    // an XMLTV guide.
    int Run() {
        int status;
        // The read returns 1 for each node, 0 at the end of the document and -1 on an error.
        while ((status = xmlTextReaderRead(reader_)) == 1) {
            const int type = xmlTextReaderNodeType(reader_);
            const int depth = xmlTextReaderDepth(reader_);
            if (type == XML_READER_TYPE_ELEMENT) {
                // Only a tv root is accepted; anything else ends the run at its first element.
                if (depth == 0) {
                    if (xmlTextReaderConstLocalName(reader_) != tv_) {
                        return -1;
                    }
                    sawRoot_ = true;
                } else {
                    StartElement(depth);
                }
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                EndElement(depth);
            } else if (field_ != TField::None && depth == 3 &&
                       (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                        type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
                // Entity references stay unexpanded nodes of their own and add nothing.
                if (const xmlChar* value = xmlTextReaderConstValue(reader_)) {
                    // Appended because a field's text may come as several nodes.
                    text_ += reinterpret_cast<const char*>(value);
                }
            }
        }
        // The end of the document maps to 1 and a parser error to 0.
        return status == 0 ? 1 : 0;
    }

    bool SawRoot() const { return sawRoot_; }

private:
    const xmlChar* Intern(const char* name) {
        return xmlTextReaderConstString(reader_, reinterpret_cast<const xmlChar*>(name));
    }

    // Visits the element's attributes in place, without copies of their values; the reader is
    // back on the element afterwards.
    template <typename Visit> void Attributes(Visit&& visit) {
        while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
            const xmlChar* value = xmlTextReaderConstValue(reader_);
            visit(xmlTextReaderConstLocalName(reader_),
                  value != nullptr ? std::string_view(reinterpret_cast<const char*>(value))
                                   : std::string_view());
        }
        xmlTextReaderMoveToElement(reader_);
    }

    // Copies the value and frees libxml2's own allocation.
    std::string Attribute(const char* name) {
        std::string value;
        if (xmlChar* raw = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name))) {
            value = reinterpret_cast<const char*>(raw);
            xmlFree(raw);
        }
        return value;
    }

    void StartElement(int depth) {
        const xmlChar* name = xmlTextReaderConstLocalName(reader_);
        // An empty element gets no end node from the reader, so the code below ends it at once.
        const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
        if (depth == 1) {
            if (name == channel_) {
                item_ = TItem::Channel;
                // Every item starts from fresh values, so nothing carries over from the one
                // before.
                channelValue_ = TXmltvChannel{};
                channelValue_.Id = Attribute("id");
                names_.clear();
            } else if (name == programme_) {
                item_ = TItem::Programme;
                programmeValue_ = TXmltvProgramme{};
                startText_.clear();
                stopText_.clear();
                Attributes([this](const xmlChar* attribute, std::string_view value) {
                    if (attribute == channelAttribute_) {
                        programmeValue_.Channel = value;
                    } else if (attribute == startAttribute_) {
                        startText_ = value;
                    } else if (attribute == stopAttribute_) {
                        stopText_ = value;
                    }
                });
                titleChoice_ = subTitleChoice_ = descChoice_ = TChoice{};
            } else {
                // Other top-level elements unset the item, so their children are ignored.
                item_ = TItem::None;
            }
            if (empty) {
                EndElement(depth);
            }
            return;
        }
        // Only direct children of a channel or programme become fields. Text deeper down is taken
        // only inside a field.
        if (depth != 2 || item_ == TItem::None) {
            return;
        }
        field_ = TField::None;
        if (item_ == TItem::Channel) {
            if (name == displayName_) {
                field_ = TField::DisplayName;
            } else if (name == icon_) {
                // Icons are collected for channels only, and those without a src are skipped.
                std::string source = Attribute("src");
                if (!source.empty()) {
                    channelValue_.Icons.push_back(std::move(source));
                }
            }
        } else if (name == title_) {
            field_ = TField::Title;
        } else if (name == subTitle_) {
            field_ = TField::SubTitle;
        } else if (name == desc_) {
            field_ = TField::Description;
        }
        if (field_ != TField::None) {
            // Without a lang attribute the text ranks 2, the same as an unknown language.
            fieldRank_ = 2;
            Attributes([this](const xmlChar* attribute, std::string_view value) {
                if (attribute == langAttribute_) {
                    fieldRank_ = LanguageRank(value, options_.Language);
                }
            });
            text_.clear();
            if (empty) {
                EndElement(depth);
            }
        }
    }

    void EndElement(int depth) {
        if (depth == 2 && field_ != TField::None) {
            Keep();
            field_ = TField::None;
        } else if (depth == 1) {
            if (item_ == TItem::Channel) {
                FinishChannel();
            } else if (item_ == TItem::Programme) {
                FinishProgramme();
            }
            item_ = TItem::None;
        }
    }

    void Keep() {
        if (field_ == TField::DisplayName) {
            if (!text_.empty()) {
                // Every non-empty display name is kept, whatever its rank.
                names_.push_back({std::move(text_), fieldRank_});
            }
            return;
        }
        TChoice& choice = field_ == TField::Title      ? titleChoice_
                          : field_ == TField::SubTitle ? subTitleChoice_
                                                       : descChoice_;
        // Strictly better only, so the first of equal rank wins. With "de" preferred, titles in
        // "en", "de" and then "en" leave the "de" one.
        if (fieldRank_ < choice.Rank) {
            choice.Text = std::move(text_);
            choice.Rank = fieldRank_;
        }
    }

    void FinishChannel() {
        // A channel without an id is not passed on.
        if (channelValue_.Id.empty()) {
            return;
        }
        // Groups names by rank and keeps document order within each. [A rank 2, B rank 0, C rank
        // 1] becomes B, C, A.
        for (int rank = 0; rank <= 2; ++rank) {
            for (TChoice& name : names_) {
                if (name.Rank == rank) {
                    channelValue_.DisplayNames.push_back(std::move(name.Text));
                }
            }
        }
        sink_.Channel(std::move(channelValue_));
    }

    void FinishProgramme() {
        const std::optional<std::int64_t> start = ParseXmltvTime(startText_);
        // A programme without a start that parses, or without a channel, is dropped.
        if (!start || programmeValue_.Channel.empty()) {
            return;
        }
        programmeValue_.Start = *start;
        const std::optional<std::int64_t> stop = ParseXmltvTime(stopText_);
        // An end before the start is as good as none.
        programmeValue_.Stop = stop && *stop > *start ? *stop : 0;
        programmeValue_.Title = std::move(titleChoice_.Text);
        programmeValue_.SubTitle = std::move(subTitleChoice_.Text);
        programmeValue_.Description = std::move(descChoice_.Text);
        sink_.Programme(std::move(programmeValue_));
    }

    enum class TItem { None, Channel, Programme };

    xmlTextReaderPtr reader_;
    IXmltvSink& sink_;
    const TXmltvReadOptions& options_;
    const xmlChar* tv_;
    const xmlChar* channel_;
    const xmlChar* programme_;
    const xmlChar* displayName_;
    const xmlChar* icon_;
    const xmlChar* title_;
    const xmlChar* subTitle_;
    const xmlChar* desc_;
    const xmlChar* channelAttribute_;
    const xmlChar* startAttribute_;
    const xmlChar* stopAttribute_;
    const xmlChar* langAttribute_;
    bool sawRoot_ = false;

    TItem item_ = TItem::None;
    TField field_ = TField::None;
    int fieldRank_ = 2;
    std::string text_;
    TXmltvChannel channelValue_;
    std::vector<TChoice> names_;
    TXmltvProgramme programmeValue_;
    std::string startText_;
    std::string stopText_;
    TChoice titleChoice_;
    TChoice subTitleChoice_;
    TChoice descChoice_;
};

// Swallows libxml2's generic messages on this thread.
void IgnoreMessage(void*, const char*, ...) {}

TXmltvReadResult Read(TInput& input, IXmltvSink& sink, const TXmltvReadOptions& options) {
    InitializeLibxml();
    // Some of libxml2's complaints (encoding conversion) bypass the reader's handler and would go to
    // the terminal; the reader's own handler reports the failure they cause. Set per thread.
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    // ReadInput reads the cancel flag and progress callback through this pointer.
    input.Options = &options;
    // No entity substitution, no DTD loading or validation, no network.
    const int parserOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                              XML_PARSE_COMPACT | XML_PARSE_NOBLANKS;
    std::unique_ptr<xmlTextReader, TReaderDeleter> reader(
        xmlReaderForIO(ReadInput, CloseInput, &input, nullptr, nullptr, parserOptions));
    if (!reader) {
        // Uses the same message as a file whose root is not a guide.
        return {TXmltvReadStatus::Failed, kNotXmltvText};
    }
    std::string parserError;
    xmlTextReaderSetStructuredErrorHandler(
        reader.get(), [](void* context, xmlErrorPtr error) { KeepFirstError(context, error); }, &parserError);

    TXmltvParser parser(reader.get(), sink, options);
    const int outcome = parser.Run();
    // Checked first, because a cancel also shows as a parser error.
    if (input.Cancelled) {
        return {TXmltvReadStatus::Cancelled, {}};
    }
    // Complete needs the end of the document, a tv root and no error message.
    if (outcome == 1 && parser.SawRoot() && parserError.empty()) {
        return {TXmltvReadStatus::Complete, {}};
    }
    // An input error's message takes precedence over the parser's.
    std::string error = !input.Error.empty() ? input.Error : parserError;
    // Failed when no guide root was reached. Otherwise the items read before the stop have already
    // gone to the sink, and the read counts as Incomplete.
    if (outcome == -1 || !parser.SawRoot()) {
        return {TXmltvReadStatus::Failed, error.empty() ? kNotXmltvText : error};
    }
    return {TXmltvReadStatus::Incomplete, error.empty() ? kEndsEarlyText : error};
}

} // namespace

TXmltvReadResult ReadXmltvFile(const std::string& path, IXmltvSink& sink, const TXmltvReadOptions& options) {
    TInput input;
    struct stat status {};
    // If stat fails, Total stays 0 and progress reports a total of 0.
    if (::stat(path.c_str(), &status) == 0) {
        input.Total = status.st_size;
    }
    // The sink may raise; the file is closed either way.
    std::unique_ptr<gzFile_s, TGzDeleter> file(gzopen(path.c_str(), "rb"));
    if (!file) {
        return {TXmltvReadStatus::Failed, std::strerror(errno)};
    }
    input.File = file.get();
    // zlib requires this call before the first read.
    gzbuffer(input.File, 256 * 1024);
    return Read(input, sink, options);
}

TXmltvReadResult ReadXmltvMemory(std::string_view bytes, IXmltvSink& sink, const TXmltvReadOptions& options) {
    TInput input;
    input.Memory = bytes;
    // Memory progress has no gzip offset, and ReadInput reports none on this path.
    input.Total = static_cast<std::int64_t>(bytes.size());
    return Read(input, sink, options);
}

} // namespace vistrel
