// Group captions of a directory with long and similar names, shortened to the widths the channel
// bar gives them: the count always shows whole and no two shortened captions look the same.

#include "ui/CaptionElision.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace vistrel;

namespace {

// Countries as a real public directory names them: one group per country and provider.
QStringList GeneratedCaptions() {
    const QStringList countries = {"Netherlands", "Australia", "United States", "Argentina",
                                   "Bosnia and Herzegovina"};
    const QStringList providers = {"samsung", "pluto", "rakuten", "stirr", "xumo"};
    const int counts[] = {12, 1234, 5, 99, 100};
    QStringList captions;
    // One count per country, so that only the provider tells a country's groups apart.
    for (qsizetype country = 0; country < countries.size(); ++country) {
        for (const QString& provider : providers) {
            captions << QStringLiteral("%1 (%2) (%3)").arg(countries[country], provider).arg(counts[country]);
        }
    }
    return captions;
}

QString CountOf(const QString& caption) {
    return caption.mid(caption.lastIndexOf(QLatin1Char('(')));
}

} // namespace

TEST(CaptionElision, ShortenedCaptionsKeepTheirCountsAndDifferFromOneAnother) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QStringList captions = GeneratedCaptions();
    // From the caption area of the panel's designed width to one that shows most captions whole.
    for (int characters : {18, 24, 40}) {
        const int width = characters * metrics.averageCharWidth();
        SCOPED_TRACE(width);
        QSet<QString> shown;
        int shortened = 0;
        for (const QString& caption : captions) {
            SCOPED_TRACE(caption.toStdString());
            const QString text = ElideGroupCaption(caption, metrics, width);
            EXPECT_TRUE(text.endsWith(QLatin1Char(' ') + CountOf(caption))) << text.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();
            if (text != caption) {
                ++shortened;
                EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
                // Shortened in the middle of the name: its first letters stay.
                EXPECT_TRUE(text.startsWith(caption.left(2))) << text.toStdString();
            }
            shown.insert(text);
        }
        EXPECT_EQ(shown.size(), captions.size()) << "two groups look alike";
        if (characters < 40) {
            EXPECT_GT(shortened, 0);
        }
    }
}

TEST(CaptionElision, OnlyATrailingNumberInParenthesesIsACount) {
    struct Case {
        const char* caption;
        qsizetype countStart;
    };
    const Case cases[] = {
        {"Netherlands (samsung) (12)", 21},
        {"France (3)", 6},
        {"Netherlands (samsung)", 21}, // a category the user added has no count
        {"My Channels", 11},
        {"(12)", 4}, // nothing before it: all of it is the name
        {"Estados Unidos(1)", 14},
        {"Odd ()", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(GroupCaptionCountStart(QString::fromUtf8(c.caption)), c.countStart);
    }
}

TEST(CaptionElision, ACaptionThatFitsIsKeptAndOneWithoutCountIsShortenedInTheMiddle) {
    const QFontMetrics metrics(QApplication::font());
    const QString caption = QStringLiteral("Netherlands (samsung)");
    EXPECT_EQ(ElideGroupCaption(caption, metrics, metrics.horizontalAdvance(caption)), caption);
    const QString shortened = ElideGroupCaption(caption, metrics, metrics.horizontalAdvance(caption) / 2);
    EXPECT_TRUE(shortened.startsWith(QLatin1String("Ne")));
    EXPECT_TRUE(shortened.endsWith(QLatin1String("g)")));
    EXPECT_TRUE(shortened.contains(QChar(0x2026)));
}
