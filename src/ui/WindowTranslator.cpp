/*
 * Translates the texts of a window's object tree through the _ lookup of Gettext.h. For each text
 * it keeps, in a hidden child object of the window, the original and the translation last written,
 * so a later call can translate again from the original rather than from a translation.
 * TranslateWindow creates or refreshes that memory and then walks the tree; RetranslateWindow only
 * replays the memory. Which texts are skipped depends on a fixed list of data properties, on rules
 * registered at run time, and on a dynamic property that marks whole subtrees.
 */
#include "ui/WindowTranslator.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <vector>

#include "languages/Gettext.h"

namespace vistrel {

namespace {

// Dynamic property set by ExcludeFromTranslation; TranslateTree stops at any object where it reads
// true.
constexpr char kExcludedProperty[] = "vistrelUntranslated";
// Object name of the memory child, by which Of finds it among the window's direct children.
constexpr char kMemoryName[] = "vistrelTranslationMemory";

// A rule matches objects of the class or of any class derived from it, for one property name or,
// with an empty Property, for any property.
struct TIgnored {
    QByteArray ClassName;
    QByteArray Property; // empty: every property
};

// Texts that are data, not the program's words; never translated, whatever is registered.
const TIgnored kDataProperties[] = {
    {"QObject", "objectName"},          {"QWidget", "windowFilePath"},       {"QLineEdit", "inputMask"},
    {"QDateTimeEdit", "displayFormat"}, {"QTextEdit", "markdown"},           {"QTextEdit", "plainText"},
    {"QTextEdit", "documentTitle"},     {"QPlainTextEdit", "documentTitle"}, {"QCompleter", ""},
};

// A function-local static: it is built on first use, and rules registered before any window exists
// are seen by every later walk.
std::vector<TIgnored>& RegisteredExclusions() {
    static std::vector<TIgnored> exclusions;
    return exclusions;
}

// For the rule {"QToolBar", ""} and a subclass of QToolBar, every property matches; for
// {"QWidget", "styleSheet"}, only styleSheet matches, on any widget.
bool Matches(const TIgnored& rule, const QObject* object, const QByteArray& property) {
    return (rule.Property.isEmpty() || rule.Property == property) &&
           object->inherits(rule.ClassName.constData());
}

bool IsIgnored(const QObject* object, const QByteArray& property) {
    for (const TIgnored& rule : kDataProperties) {
        if (Matches(rule, object, property)) {
            return true;
        }
    }
    for (const TIgnored& rule : RegisteredExclusions()) {
        if (Matches(rule, object, property)) {
            return true;
        }
    }
    return false;
}

// The lookup key is the UTF-8 form of the text, and the result is read back as UTF-8.
QString Translated(const QString& text) {
    return QString::fromStdString(_(text.toStdString()));
}

// The text an action shows as tool tip or icon text while none is set: its text without
// access keys and ellipsis.
QString StrippedActionText(QString text) {
    // Removes every "...", then each ampersand. For example, "&Open..." becomes "&Open" and then
    // "Open".
    text.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            text.remove(i, 1);
        }
    }
    return text.trimmed();
}

// Objects whose texts repeat another object's and follow it on their own.
bool MirrorsAnotherObject(const QObject* object) {
    // The cases are a menu's own action, the toggle action of a tool bar or dock widget, and a
    // tool button that has a default action.
    if (const auto* action = qobject_cast<const QAction*>(object)) {
        const QObject* owner = action->parent();
        if (const auto* menu = qobject_cast<const QMenu*>(owner);
            menu != nullptr && menu->menuAction() == action) {
            return true;
        }
        if (const auto* bar = qobject_cast<const QToolBar*>(owner);
            bar != nullptr && bar->toggleViewAction() == action) {
            return true;
        }
        if (const auto* dock = qobject_cast<const QDockWidget*>(owner);
            dock != nullptr && dock->toggleViewAction() == action) {
            return true;
        }
    }
    if (const auto* button = qobject_cast<const QToolButton*>(object)) {
        return button->defaultAction() != nullptr;
    }
    return false;
}

// The untranslated texts of one window, kept on the window so that they go with it.
class TTranslationMemory : public QObject {
public:
    // Original is the untranslated source. Applied is what was last written, and a replay compares
    // it with the current text to notice a text the program has set itself.
    struct TText {
        QPointer<QObject> Object;
        QByteArray Property; // empty for a combo box item
        int Item = -1;
        QString Original;
        QString Applied;
    };

    // Parented to the window, so Qt deletes it, and everything it remembers, together with the
    // window.
    explicit TTranslationMemory(QObject* window) : QObject(window) { setObjectName(kMemoryName); }

    // Only direct children are searched, so a window nested inside keeps a memory of its own. The
    // dynamic_cast rejects an unrelated child that happens to carry the same name.
    static TTranslationMemory* Of(QObject* window) {
        return dynamic_cast<TTranslationMemory*>(
            window->findChild<QObject*>(QString::fromLatin1(kMemoryName), Qt::FindDirectChildrenOnly));
    }

    bool Knows(const QObject* object, const QByteArray& property, int item) const {
        // keys_ mirrors texts_ for fast lookup. Remember does not check for duplicates, so callers
        // ask Knows first.
        return keys_.contains(Key(object, property, item));
    }
    void Remember(QObject* object, const QByteArray& property, int item, const QString& original,
                  const QString& applied) {
        keys_.insert(Key(object, property, item));
        texts_.push_back({object, property, item, original, applied});
    }
    std::vector<TText>& Texts() { return texts_; }

    // Forgets the texts of objects that are gone, so that a new object at the same address is
    // not taken for a known one.
    void Prune() {
        // Dead entries are erased before keys_ is rebuilt, so their addresses leave the key set
        // with them.
        std::erase_if(texts_, [](const TText& text) { return text.Object.isNull(); });
        keys_.clear();
        for (const TText& text : texts_) {
            keys_.insert(Key(text.Object.data(), text.Property, text.Item));
        }
    }

private:
    // For an object at address A this gives "A/windowTitle/-1" for a property, and "A//2" for the
    // third combo item.
    static QString Key(const QObject* object, const QByteArray& property, int item) {
        return QString::number(reinterpret_cast<quintptr>(object)) + u'/' + QString::fromLatin1(property) +
               u'/' + QString::number(item);
    }

    std::vector<TText> texts_;
    QSet<QString> keys_;
};

QString ReadText(QObject* object, const TTranslationMemory::TText& text) {
    if (text.Property.isEmpty()) {
        // Entries with an empty property are stored only by TranslateObject's combo branch, so the
        // object here is a QComboBox.
        return static_cast<QComboBox*>(object)->itemText(text.Item);
    }
    return object->property(text.Property.constData()).toString();
}

void WriteText(QObject* object, const TTranslationMemory::TText& text, const QString& value) {
    // An unchanged value is not written again, so no property is set and no change is announced
    // for nothing.
    if (ReadText(object, text) == value) {
        return;
    }
    if (text.Property.isEmpty()) {
        static_cast<QComboBox*>(object)->setItemText(text.Item, value);
    } else {
        object->setProperty(text.Property.constData(), value);
    }
}

void Retranslate(TTranslationMemory& memory) {
    std::vector<TTranslationMemory::TText>& texts = memory.Texts();
    for (TTranslationMemory::TText& text : texts) {
        QObject* object = text.Object.data();
        if (object == nullptr) {
            continue;
        }
        // A combo item removed since then is skipped but kept, and is translated again if the list
        // grows back past that index.
        if (text.Property.isEmpty() && text.Item >= static_cast<QComboBox*>(object)->count()) {
            continue;
        }
        const QString current = ReadText(object, text);
        // For example, the memory holds Original "Open" and Applied "Öffnen". If the program has
        // set "Close" meanwhile, "Close" becomes the new Original and is translated instead.
        if (current != text.Applied) {
            // The program has put its own text there since.
            text.Original = current;
        }
        text.Applied = Translated(text.Original);
        WriteText(object, text, text.Applied);
    }
}

void TranslateNew(QObject* object, const QByteArray& property, int item, const QString& value,
                  TTranslationMemory& memory) {
    // Known texts are left to Retranslate, so a second TranslateWindow does not take an already
    // translated text for an original.
    if (value.isEmpty() || memory.Knows(object, property, item)) {
        return;
    }
    TTranslationMemory::TText text{object, property, item, value, Translated(value)};
    WriteText(object, text, text.Applied);
    // Remembered even when the translation equals the original, so the text is never treated as
    // new again.
    memory.Remember(object, property, item, text.Original, text.Applied);
}

void TranslateObject(QObject* object, TTranslationMemory& memory) {
    const QMetaObject* meta = object->metaObject();
    QSet<QByteArray> seen;
    // Most derived first, so an overriding property is the one used.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        // Only readable, writable QString properties qualify, and the USER property (an edit's
        // contents, for example) is left out. seen keeps only the most derived property of each
        // name.
        if (property.metaType().id() != QMetaType::QString || !property.isReadable() ||
            !property.isWritable() || property.isUser() || seen.contains(name)) {
            continue;
        }
        seen.insert(name);
        if (IsIgnored(object, name)) {
            continue;
        }
        const QString value = property.read(object).toString();
        if (auto* action = qobject_cast<QAction*>(object); action != nullptr &&
                                                           (name == "toolTip" || name == "iconText") &&
                                                           value == StrippedActionText(action->text())) {
            // Derived from the text; it follows the translated text by itself.
            continue;
        }
        TranslateNew(object, name, -1, value, memory);
    }
    // Item entries are keyed by an empty property and the item's index.
    if (auto* combo = qobject_cast<QComboBox*>(object); combo != nullptr && !combo->isEditable()) {
        for (int item = 0; item < combo->count(); ++item) {
            TranslateNew(object, QByteArray(), item, combo->itemText(item), memory);
        }
    }
}

void TranslateTree(QObject* object, QObject* window, TTranslationMemory& memory) {
    // Without the first check, the memory child would be walked as one of the window's children.
    if (object == &memory || object->property(kExcludedProperty).toBool()) {
        return;
    }
    // A window under this one that was translated on its own keeps its own memory.
    if (object != window && TTranslationMemory::Of(object) != nullptr) {
        return;
    }
    // A mirroring object's own texts are skipped, but its children are still walked.
    if (!MirrorsAnotherObject(object)) {
        TranslateObject(object, memory);
    }
    // The list is copied: translating may create or remove children (e.g. tool bar buttons).
    const QObjectList children = object->children();
    for (QObject* child : children) {
        TranslateTree(child, window, memory);
    }
}

} // namespace

void TranslateWindow(QObject* window) {
    if (window == nullptr) {
        return;
    }
    TTranslationMemory* memory = TTranslationMemory::Of(window);
    if (memory == nullptr) {
        // On the first call there is nothing to replay, so the walk alone records and translates
        // every text.
        memory = new TTranslationMemory(window);
    } else {
        // On later calls, dead objects are dropped and known texts are retranslated first. The
        // walk then adds only texts that Knows does not report.
        memory->Prune();
        Retranslate(*memory);
    }
    TranslateTree(window, window, *memory);
}

void RetranslateWindow(QObject* window) {
    if (window == nullptr) {
        return;
    }
    // A window never passed to TranslateWindow has no memory and is left as it is.
    if (TTranslationMemory* memory = TTranslationMemory::Of(window)) {
        memory->Prune();
        Retranslate(*memory);
    }
}

void ExcludeFromTranslation(QObject* object) {
    if (object != nullptr) {
        object->setProperty(kExcludedProperty, true);
    }
}

void IgnoreClassProperty(const char* className, const char* propertyName) {
    std::vector<TIgnored>& exclusions = RegisteredExclusions();
    TIgnored rule{className, propertyName};
    // Duplicate registrations are ignored, so registering the same rule twice does not grow the
    // list.
    for (const TIgnored& known : exclusions) {
        if (known.ClassName == rule.ClassName && known.Property == rule.Property) {
            return;
        }
    }
    exclusions.push_back(std::move(rule));
}

void IgnoreClass(const char* className) {
    // An empty property name is the rule for every property, as Matches reads it.
    IgnoreClassProperty(className, "");
}

void RegisterTranslationExclusions() {
    // Skins: a widget's style sheet is its skin, never words.
    IgnoreClassProperty("QWidget", "styleSheet");
    // The bars' own texts; the menus and actions on them are translated.
    IgnoreClass("QToolBar");
    IgnoreClass("QMenuBar");
}

} // namespace vistrel
