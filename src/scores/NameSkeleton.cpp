// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/NameSkeleton.h"

#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace scores {
namespace {

// Lets unique_ptr release the checker through ICU's own close function.
struct CloseChecker {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One checker a thread: a checker may be used by one thread at a time, and making one
// costs more than the skeleton.
USpoofChecker* Checker()
{
    // The lambda runs at a thread's first call only, and its outcome stays for the thread's life:
    // if opening failed, the null is kept and every later NameSkeleton on that thread gives
    // nullopt.
    thread_local std::unique_ptr<USpoofChecker, CloseChecker> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CloseChecker> made(uspoof_open(&status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    // The thread keeps ownership: callers must neither close the pointer nor hand it to another
    // thread.
    return checker.get();
}

std::optional<std::u16string> Utf16(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A first pass without a buffer only measures. ICU then reports an overflow as the normal
    // outcome, so just other failures, such as malformed UTF-8, end here.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<size_t>(length), u'\0');
    // Needed before the second pass: ICU functions return at once when the status passed in
    // already holds an error.
    status = U_ZERO_ERROR;
    // The buffer has no counted room for a terminating zero; ICU answers that with a warning,
    // which U_FAILURE does not take for an error.
    u_strFromUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::string> Utf8(const std::u16string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Measures in bytes this time, in the same two passes as Utf16; an unpaired surrogate fails
    // here.
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::u16string> Skeleton(USpoofChecker* checker, const std::u16string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    // Measured rather than taken from the name's length, since a skeleton can be longer than its
    // name: "m" becomes "rn".
    const int32_t length = uspoof_getSkeleton(
        checker, 0, name.data(), static_cast<int32_t>(name.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    uspoof_getSkeleton(checker, 0, name.data(), static_cast<int32_t>(name.size()), out.data(),
                       length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::u16string> FoldCase(const std::u16string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Folding can lengthen text as well ("ß" becomes "ss"), hence the measuring pass. The default
    // option folds "I" to "i" whatever the locale.
    const int32_t length = u_strFoldCase(nullptr, 0, text.data(), static_cast<int32_t>(text.size()),
                                         U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(out.data(), length, text.data(), static_cast<int32_t>(text.size()),
                  U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

}  // namespace

// Chains the helpers, and the first failure ends it with nullopt. "B0b" turns into "BOb" by its
// skeleton and then "bob" by folding. The result is a key for comparing names, not a text to show.
std::optional<std::string> NameSkeleton(std::string_view name)
{
    USpoofChecker* checker = Checker();
    if (!checker) return std::nullopt;
    const auto wide = Utf16(name);
    if (!wide) return std::nullopt;
    const auto skeleton = Skeleton(checker, *wide);
    if (!skeleton) return std::nullopt;
    const auto folded = FoldCase(*skeleton);
    if (!folded) return std::nullopt;
    return Utf8(*folded);
}

}  // namespace scores
