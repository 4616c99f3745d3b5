// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Names that a reader could take for one another have one skeleton; names that only
// share letters in another case or script do not collide by accident.
#include <gtest/gtest.h>

#include "scores/NameSkeleton.h"

namespace {

TEST(NameSkeleton, NamesThatLookAlikeAreOne)
{
    const auto bob = scores::NameSkeleton("Bob");
    ASSERT_TRUE(bob);
    for (const char* alike : {"bob", "BOB", "\xd0\x92ob" /* Cyrillic Ve */, "B0b",
                              "\xef\xbc\xa2ob" /* fullwidth B */}) {
        EXPECT_EQ(scores::NameSkeleton(alike), bob) << alike;
    }
    EXPECT_EQ(scores::NameSkeleton("rn"), scores::NameSkeleton("m"));
    EXPECT_EQ(scores::NameSkeleton("Pa\xd1\x83l"), scores::NameSkeleton("Payl"))
        << "a Cyrillic u looks like a y";
}

TEST(NameSkeleton, NamesThatDifferStayApart)
{
    for (const auto& [one, other] : std::vector<std::pair<const char*, const char*>>{
             {"Bob", "Rob"},
             {"Bob", "Bobby"},
             {"Anna", "Ana"},
             {"\xe5\xa4\xaa\xe9\x83\x8e", "\xe8\x8a\xb1\xe5\xad\x90"},  // two Japanese names
         }) {
        EXPECT_NE(scores::NameSkeleton(one), scores::NameSkeleton(other)) << one << " " << other;
    }
}

}  // namespace
