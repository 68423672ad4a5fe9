/*
 * Tests the parameter list: TPCParams is built from a list of TPCValue and read through
 * Param(index), which hands back the same TPCParam accessor for every index, with typed As readers
 * that throw on a kind mismatch. Failed index lookups throw EParamExceedsBounds without moving
 * that accessor. SetParams and Clear replace the content and drop references the old values held,
 * and GetParams exports pointers to the stored values from a start index on. TPCNotifyParams adds
 * a name and is reachable through both IPCParams and IPCNotifyParams. Errors are compared by
 * message text through ErrorOf, so changing a message breaks these tests.
 */
#include "threads/PCNotifyParams.h"
#include "threads/PCParamErrors.h"
#include "threads/PCParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::string_literals;

// An empty IPCInterface, used so tests can store interface values and count the shared references
// the list holds.
class TTestInterface : public IPCInterface {};

// Returns the message of an Exception that Action throws, or "(no error)" when it returns
// normally, so a missing error compares unequal to the expected text; exceptions not derived from
// Exception pass through to the test.
std::string ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(ParamsTest, IndexOutsideTheValuesRaisesAndKeepsThePosition) {
    struct Case {
        TPCValues Values;
        int Index;
    };
    // Empty lists with index 0 or -1, plus one past the end and negative indices for one and two
    // values; every case must fail.
    const Case cases[] = {{{}, 0}, {{}, -1}, {{true}, 1}, {{u"a"s, u"b"s}, 2}, {{u"a"s, u"b"s}, -1}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "count " << test.Values.size() << ", index " << test.Index);
        auto params = std::make_shared<TPCParams>(test.Values);
        EXPECT_EQ(params->Count(), static_cast<int>(test.Values.size()));
        // Remembers the accessor from a valid lookup of the last index, or nullptr for an empty
        // list, to check afterwards that the failed lookups did not move it.
        TPCParam* accessor = params->Count() > 0 ? &params->Param(params->Count() - 1) : nullptr;
        EXPECT_EQ(ErrorOf([&] { params->Param(test.Index); }), "Params bounds exceeded");
        // ErrorOf checks only the message, so the exception type is checked by a second call.
        EXPECT_THROW(params->Param(test.Index), EParamExceedsBounds);
        if (accessor != nullptr) {
            // The failed calls left the one accessor where it was.
            EXPECT_EQ(accessor->Index(), params->Count() - 1);
        }
    }
}

// Every kind is stored under its code and read back only by its own reader.
TEST(ParamsTest, EachKindIsReadOnlyByItsOwnReader) {
    TPCObject object;
    int pointee = 0;
    auto interface = std::make_shared<TTestInterface>();
    const char* narrow = "narrow";
    const char16_t* wide = u"wide";

    using Reader = std::function<bool(const TPCParam&)>;
    struct Case {
        const char* Name;
        TPCValue Value;
        TPCValueKind Kind;
        int Code;
        Reader Read; // true when the reader returned the stored value
    };
    // Code is the numeric value of each kind; no kind with code 11 appears in this list.
    const std::vector<Case> cases = {
        {"integer", TPCValue(std::int32_t{-7}), TPCValueKind::Integer, 0,
         [](const TPCParam& p) { return p.AsInteger() == -7; }},
        {"boolean", TPCValue(true), TPCValueKind::Boolean, 1,
         [](const TPCParam& p) { return p.AsBoolean(); }},
        {"char", TPCValue('x'), TPCValueKind::Char, 2, [](const TPCParam& p) { return p.AsChar() == 'x'; }},
        {"extended", TPCValue(2.5L), TPCValueKind::Extended, 3,
         [](const TPCParam& p) { return p.AsExtended() == 2.5L; }},
        {"string", TPCValue::String(u"s4"), TPCValueKind::String, 4,
         [](const TPCParam& p) { return p.AsString() == u"s4"; }},
        {"pointer", TPCValue(static_cast<void*>(&pointee)), TPCValueKind::Pointer, 5,
         [&](const TPCParam& p) { return p.AsPointer() == &pointee; }},
        {"narrow C string", TPCValue(narrow), TPCValueKind::NarrowCString, 6,
         [&](const TPCParam& p) { return p.AsNarrowCString() == narrow; }},
        {"object", TPCValue(&object), TPCValueKind::Object, 7,
         [&](const TPCParam& p) { return p.AsObject() == &object; }},
        {"class", TPCValue::Class(typeid(TPCObject)), TPCValueKind::Class, 8,
         [](const TPCParam& p) { return *p.AsClass() == typeid(TPCObject); }},
        {"wide char", TPCValue(u'w'), TPCValueKind::WideChar, 9,
         [](const TPCParam& p) { return p.AsWideChar() == u'w'; }},
        {"wide C string", TPCValue(wide), TPCValueKind::WideCString, 10,
         [&](const TPCParam& p) { return p.AsWideCString() == wide; }},
        {"currency", TPCValue(TPCCurrency{12'345}), TPCValueKind::Currency, 12,
         [](const TPCParam& p) { return p.AsCurrency() == TPCCurrency{12'345}; }},
        {"variant", TPCValue::Variant(std::any(42)), TPCValueKind::Variant, 13,
         [](const TPCParam& p) { return std::any_cast<int>(p.AsVariant()) == 42; }},
        {"interface", TPCValue(std::shared_ptr<IPCInterface>(interface)), TPCValueKind::Interface, 14,
         [&](const TPCParam& p) { return p.AsInterface() == interface; }},
        {"wide string", TPCValue(u"s15"s), TPCValueKind::WideString, 15,
         [](const TPCParam& p) { return p.AsWideString() == u"s15"; }},
        {"64-bit integer", TPCValue(std::int64_t{1} << 40), TPCValueKind::Int64, 16,
         [](const TPCParam& p) { return p.AsInt64() == std::int64_t{1} << 40; }},
    };

    for (const Case& stored : cases) {
        SCOPED_TRACE(stored.Name);
        // Each value is stored alone at index 0 and then passed to every reader in the list: its
        // own reader must return it, and each other reader must throw the mismatch error.
        auto params = std::make_shared<TPCParams>(TPCValues{stored.Value});
        TPCParam& param = params->Param(0);
        EXPECT_EQ(param.Kind(), stored.Kind);
        // Pins the kind's numeric code, so reordering TPCValueKind fails here.
        EXPECT_EQ(static_cast<int>(param.Kind()), stored.Code);
        for (const Case& reader : cases) {
            if (reader.Kind == stored.Kind) {
                EXPECT_TRUE(reader.Read(param)) << "own reader " << reader.Name;
            } else {
                EXPECT_EQ(ErrorOf([&] { reader.Read(param); }), "Type mismatch in Params")
                    << "reader " << reader.Name;
            }
        }
    }
}

TEST(ParamsTest, FourWideStringsReadInAnyOrderThroughTheOneAccessor) {
    auto params = std::make_shared<TPCParams>(TPCValues{u"mail"s, u"friend"s, u"subject"s, u"body"s});
    const std::u16string expected[] = {u"mail", u"friend", u"subject", u"body"};
    TPCParam* accessor = &params->Param(0);
    // Indices are visited out of order and 3 is read twice, so each lookup must repoint the one
    // accessor instead of handing out an object per index.
    for (int index : {3, 0, 2, 1, 3}) {
        SCOPED_TRACE(index);
        TPCParam& param = params->Param(index);
        EXPECT_EQ(&param, accessor);
        EXPECT_EQ(param.AsWideString(), expected[index]);
    }
}

TEST(ParamsTest, NarrowTextIsStoredAsUtf16String) {
    struct Case {
        std::string Narrow;
        std::u16string Wide;
    };
    // Narrow text is UTF-8: plain ASCII, two-byte sequences, and a four-byte sequence that becomes
    // a surrogate pair in UTF-16.
    const Case cases[] = {{"", u""},
                          {"abc", u"abc"},
                          {"Gr\xC3\xBC\xC3\x9F"
                           "e",
                           u"Grüße"},
                          {"\xF0\x9F\x93\xBA", u"📺"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Narrow);
        auto params = std::make_shared<TPCParams>(TPCValues{test.Narrow});
        EXPECT_EQ(params->Param(0).Kind(), TPCValueKind::String);
        EXPECT_EQ(params->Param(0).AsString(), test.Wide);
        // A std::string is stored as the String kind, not WideString, so the wide-string reader
        // throws.
        EXPECT_THROW(params->Param(0).AsWideString(), EParamTypeMismatch);
    }
}

TEST(ParamsTest, SetParamsReplacesTheContentAndReleasesOldReferences) {
    auto held = std::make_shared<TTestInterface>();
    // The list holds one more reference to held, hence a use count of 2.
    auto params = std::make_shared<TPCParams>(TPCValues{std::shared_ptr<IPCInterface>(held), u"old"s});
    EXPECT_EQ(held.use_count(), 2);

    // Replacing the content drops the old interface reference, bringing the count back to 1.
    params->SetParams({true});
    EXPECT_EQ(held.use_count(), 1);
    ASSERT_EQ(params->Count(), 1);
    EXPECT_TRUE(params->Param(0).AsBoolean());

    params->SetParams({std::shared_ptr<IPCInterface>(held)});
    // Clear also drops the references it held and leaves an empty list.
    params->Clear();
    EXPECT_EQ(params->Count(), 0);
    EXPECT_EQ(held.use_count(), 1);

    // An empty replacement list is accepted and keeps Count at zero.
    params->SetParams({});
    EXPECT_EQ(params->Count(), 0);
}

TEST(ParamsTest, AnAccessorLeftFromBeforeAChangeFailsCleanly) {
    auto params = std::make_shared<TPCParams>(TPCValues{u"a"s, u"b"s, u"c"s});
    // The accessor is left at index 2, which is past the end once the content shrinks to one
    // value.
    TPCParam& param = params->Param(2);
    params->SetParams({u"only"s});
    // Reading through the stale accessor fails with the bounds error, while a fresh lookup still
    // reads the new value.
    EXPECT_EQ(ErrorOf([&] { param.AsWideString(); }), "Params bounds exceeded");
    EXPECT_EQ(params->Param(0).AsWideString(), u"only");
}

TEST(ParamsTest, GetParamsExportsTheTailInOrder) {
    // The double 3.0 is expected to be stored as the Extended kind.
    auto params = std::make_shared<TPCParams>(TPCValues{std::int32_t{1}, u"two"s, 3.0, true});
    struct Case {
        int StartIndex;
        std::vector<TPCValueKind> Kinds;
    };
    const Case cases[] = {
        {0, {TPCValueKind::Integer, TPCValueKind::WideString, TPCValueKind::Extended, TPCValueKind::Boolean}},
        {2, {TPCValueKind::Extended, TPCValueKind::Boolean}},
        {4, {}},
        {9, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.StartIndex);
        // The vector starts with a placeholder, so the size check proves GetParams replaces its
        // content; a start at or past the count, such as 4 or 9, yields an empty vector.
        std::vector<const TPCValue*> values{nullptr};
        params->GetParams(test.StartIndex, values);
        ASSERT_EQ(values.size(), test.Kinds.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i]->Kind(), test.Kinds[i]);
            // The exported pointers address the stored values themselves, the ones Value(index)
            // returns.
            EXPECT_EQ(values[i], &params->Value(test.StartIndex + static_cast<int>(i)));
        }
    }
    std::vector<const TPCValue*> values;
    params->GetParams(1, values);
    // Get<std::u16string> reads the WideString value at index 1 directly.
    EXPECT_EQ(values[0]->Get<std::u16string>(), u"two");
}

TEST(ParamsTest, NotifyParamsCarryTheirNameAndBothInterfaces) {
    std::shared_ptr<IPCNotifyParams> notify = std::make_shared<TPCNotifyParams>(u"Done", TPCValues{true});
    EXPECT_EQ(notify->Name(), u"Done");
    std::shared_ptr<IPCParams> params = notify;
    EXPECT_TRUE(params->Param(0).AsBoolean());
    // The notify object converts to IPCParams and casts back to the same object, while plain
    // TPCParams do not cast to IPCNotifyParams.
    EXPECT_EQ(std::dynamic_pointer_cast<IPCNotifyParams>(params), notify);

    std::shared_ptr<IPCParams> plain = std::make_shared<TPCParams>();
    EXPECT_EQ(std::dynamic_pointer_cast<IPCNotifyParams>(plain), nullptr);
}

} // namespace
} // namespace vistrel
