#pragma once

class QObject;

namespace vistrel {

// Translates every text of a window into the current language: the writable text properties of
// the window and of every object under it (widgets, actions, menus), and the items of combo
// boxes the user cannot edit. The untranslated texts are remembered on the window. Calling it
// again translates the remembered texts anew and takes in objects added since.
void TranslateWindow(QObject* window);

// Translates the texts remembered by TranslateWindow into the current language. A text the
// program has changed since is taken as the new untranslated text. Objects added after the
// window was translated are left alone (their texts are the program's, e.g. channel names).
void RetranslateWindow(QObject* window);

// Leaves this object and everything under it untranslated (e.g. the language box, whose items
// are already translated in their own domain).
void ExcludeFromTranslation(QObject* object);

// Leaves every text property of objects of this class, or of a class derived from it,
// untranslated. The class is named as its meta-object names it ("QToolBar").
void IgnoreClass(const char* className);
// The same for one property.
void IgnoreClassProperty(const char* className, const char* propertyName);

// Registers the program's exclusions before any window exists: style sheets (the skin) and the
// tool bars' and menu bar's own texts; what the bars hold is translated through its actions and
// menus. Object names and texts that are data (an edit's contents, input masks) are never
// translated, registered or not.
void RegisterTranslationExclusions();

} // namespace vistrel
