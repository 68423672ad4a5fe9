// Chinese, Japanese, Korean and Hindi texts need fonts that Latin systems often lack; the test
// machines have the Noto fonts, and the window's own font finds them for these scripts.

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct TScript {
    const char* Name;
    QFontDatabase::WritingSystem System;
    const char* Sample; // UTF-8, as the catalogues hold it
};

const TScript kScripts[] = {
    {"Simplified Chinese", QFontDatabase::SimplifiedChinese, "添加频道"},
    {"Japanese", QFontDatabase::Japanese, "チャンネルを追加"},
    {"Korean", QFontDatabase::Korean, "채널 추가"},
    {"Hindi", QFontDatabase::Devanagari, "चैनल जोड़ें"},
};

// True when the family draws every character of the text itself.
bool FamilyHasGlyphs(const QString& family, const QString& text) {
    const QFontMetrics metrics{QFont(family)};
    for (const char32_t character : text.toUcs4()) {
        if (character != U' ' && !metrics.inFontUcs4(character)) {
            return false;
        }
    }
    return true;
}

TEST(WritingSystemFonts, AFontDrawsEachScriptOfTheCatalogues) {
    for (const TScript& script : kScripts) {
        SCOPED_TRACE(script.Name);
        const QString sample = QString::fromUtf8(script.Sample);
        const QStringList families = QFontDatabase::families(script.System);
        ASSERT_FALSE(families.isEmpty())
            << "no font for this script; install fonts-noto-cjk and fonts-noto-core";
        bool drawn = false;
        for (const QString& family : families) {
            if (FamilyHasGlyphs(family, sample)) {
                drawn = true;
                break;
            }
        }
        EXPECT_TRUE(drawn) << "no font with the script draws \"" << script.Sample << "\"";
        // The window's font reaches such a family through Qt's fallback: the text is as wide as
        // drawn characters, not as a row of the same empty box.
        const QFontMetrics windowMetrics(QGuiApplication::font());
        const QString box = QString(sample.size(), QChar(0xFFFF));
        EXPECT_GT(windowMetrics.horizontalAdvance(sample), 0);
        EXPECT_NE(windowMetrics.horizontalAdvance(sample), windowMetrics.horizontalAdvance(box));
    }
}

} // namespace
} // namespace vistrel
