/*
 * Tests the categories of a threaded action list. A new list starts with one default category that
 * has an empty name. Added categories get the lowest free generated number, and renaming refuses
 * another category's exact name while renaming its thread pool too. FindCategory matches names
 * without regard to letter case and raises for a missing one. The version string is fixed. Names
 * collects category names in index order, so comparisons also check positions.
 */
#include "ThreadsTesting.h"

#include "threads/PCActionList.h"
#include "threads/PCActionListErrors.h"
#include "threads/PCCategories.h"
#include "threads/PCCategory.h"
#include "threads/PCText.h"
#include "threads/PCThreadPool.h"

#include <string>
#include <vector>

namespace vistrel {
namespace {

using CategoriesTest = test::ThreadsTest;

// Reads Count and Item in order, so a mismatch in position fails as well as a mismatch in name.
std::vector<std::u16string> Names(TPCCategories& Categories) {
    std::vector<std::u16string> names;
    for (int i = 0; i < Categories.Count(); ++i) {
        names.push_back(Categories.Item(i).Name());
    }
    return names;
}

TEST_F(CategoriesTest, ANewListHasTheDefaultCategoryWithItsOwnPool) {
    TPCCustomThreadedActionList list;
    ASSERT_EQ(list.Categories().Count(), 1);
    TPCCategory& category = list.Categories().Item(0);
    // The default category's name is empty, while its display name is "(No Category)".
    EXPECT_EQ(category.Name(), u"");
    EXPECT_EQ(category.DisplayName(), u"(No Category)");
    ASSERT_NE(category.ThreadPool(), nullptr);
    EXPECT_EQ(category.ThreadPool()->Name(), u"ThreadPool");
    // The pool belongs to the list and is marked as a subcomponent.
    EXPECT_EQ(category.ThreadPool()->Owner(), &list);
    EXPECT_TRUE(category.ThreadPool()->IsSubComponent());
    EXPECT_EQ(&list.FindCategory(u""), &category);
    EXPECT_EQ(list.FindCategoryPool(u""), category.ThreadPool());
}

TEST_F(CategoriesTest, NewCategoriesTakeTheLowestFreeNumber) {
    TPCCustomThreadedActionList list;
    TPCCategories& categories = list.Categories();
    for (int i = 0; i < 3; ++i) {
        categories.Add();
    }
    // Three adds after the default give Category1 to Category3.
    EXPECT_EQ(Names(categories),
              (std::vector<std::u16string>{u"", u"Category1", u"Category2", u"Category3"}));
    // A pool's name is the category name followed by "ThreadPool".
    EXPECT_EQ(categories.Item(2).ThreadPool()->Name(), u"Category2ThreadPool");
    EXPECT_EQ(categories.Item(2).DisplayName(), u"Category2");

    // Deleting index 2 frees number 2, so the next Add takes it as the lowest free number.
    categories.Delete(2);
    EXPECT_EQ(categories.Add().Name(), u"Category2");
    // A name taken in other letter case is not free either.
    categories.Item(1).SetName(u"CATEGORY4");
    // Names are now "", CATEGORY4, Category3, Category2; number 1 is free, so Add gives Category1.
    EXPECT_EQ(categories.Add().Name(), u"Category1");
    // Numbers 1 to 3 are taken and 4 is taken as CATEGORY4 in other case, so Add gives Category5.
    EXPECT_EQ(categories.Add().Name(), u"Category5");
}

TEST_F(CategoriesTest, RenamingRefusesOnlyTheExactNameOfAnotherCategory) {
    struct Case {
        const char* Title;
        std::u16string NewName;
        bool Raises;
        std::string Message;
        std::u16string PoolName;
    };
    // Exact duplicates, the empty name included, raise; a different letter case or the category's
    // own name does not.
    const Case cases[] = {
        {"exact name of another", u"Category1", true, "Category [Category1] already exists", u""},
        {"the default category's empty name", u"", true, "Category [] already exists", u""},
        {"another's name in other case", u"CATEGORY1", false, "", u"CATEGORY1ThreadPool"},
        {"its own name", u"Category2", false, "", u"Category2ThreadPool"},
        {"with signs and spaces", u"News & Sport-2", false, "", u"NewsSport2ThreadPool"},
        {"with letters beyond ASCII", u"Caf\u00e9_24", false, "", u"Caf_24ThreadPool"},
    };
    // In these cases the pool name drops spaces, '&', '-' and the non-ASCII letter but keeps
    // letters, digits and '_'.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Title);
        TPCCustomThreadedActionList list;
        list.Categories().Add();
        TPCCategory& category = list.Categories().Add();
        ASSERT_EQ(category.Name(), u"Category2");
        if (test.Raises) {
            try {
                category.SetName(test.NewName);
                ADD_FAILURE() << "no error";
            } catch (const EPCThreadedActionCategoryAlreadyExists& error) {
                EXPECT_EQ(error.Message(), test.Message);
            }
            // A refused rename leaves both the category name and its pool name as they were.
            EXPECT_EQ(category.Name(), u"Category2");
            EXPECT_EQ(category.ThreadPool()->Name(), u"Category2ThreadPool");
        } else {
            category.SetName(test.NewName);
            EXPECT_EQ(category.Name(), test.NewName);
            EXPECT_EQ(category.ThreadPool()->Name(), test.PoolName);
        }
    }
}

TEST_F(CategoriesTest, FindCategoryIgnoresLetterCaseAndNamesAMissingOne) {
    TPCCustomThreadedActionList list;
    TPCCategory& news = list.Categories().Add();
    news.SetName(u"News");
    EXPECT_EQ(&list.FindCategory(u"nEWS"), &news);
    // "News " with a trailing space is missing, so lookup does not trim names.
    for (const std::u16string& missing : {std::u16string(u"Sport"), std::u16string(u"News ")}) {
        try {
            list.FindCategory(missing);
            ADD_FAILURE() << "no error";
        } catch (const EPCThreadedActionCategoryDoesNotExist& error) {
            // The message quotes the looked-up name as given, converted to UTF-8.
            EXPECT_EQ(error.Message(), "Category [" + Utf8FromWide(missing) + "] does not exist");
        }
    }
}

TEST_F(CategoriesTest, VersionIsFixed) {
    TPCCustomThreadedActionList list;
    EXPECT_EQ(list.Version(), u"1.2.2");
    // SetVersion has no effect; the version stays "1.2.2".
    list.SetVersion(u"9.9.9");
    EXPECT_EQ(list.Version(), u"1.2.2");
}

} // namespace
} // namespace vistrel
