/*
 * Feeds GuardedXml::parse small documents and checks which give an element and which give null.
 * The first test covers the tag limit and the one form of DOCTYPE that is let through, a bare
 * name; the second covers character references.
 */
#include "common/GuardedXml.h"

#include <gtest/gtest.h>

TEST (GuardedXml, BoundsTagsAndRefusesDtds)
{
    // Builds a document of exactly n tags, n at least 2, with the closing tag counted: n = 5 gives
    // <a>, three <b/> and </a>.
    const auto tags = [] (int n) { return "<a>" + juce::String::repeatedString ("<b/>", n - 2) + "</a>"; };

    EXPECT_NE (GuardedXml::parse (tags (GuardedXml::maxTags)), nullptr);
    EXPECT_EQ (GuardedXml::parse (tags (GuardedXml::maxTags + 1)), nullptr);
    EXPECT_NE (GuardedXml::parse ("<!DOCTYPE a><a/>"), nullptr);
    EXPECT_NE (GuardedXml::parse ("<?xml version=\"1.0\"?>\n<!DOCTYPE a >\n<a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!doctype a><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPEa><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE a SYSTEM \"x\"><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE a [<!ENTITY b \"c\">]><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE a <!-- x -->><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE a"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<a><!ELEMENT x></a>"), nullptr);
    EXPECT_EQ (GuardedXml::parse (""), nullptr);
}

TEST (GuardedXml, RefusesHexadecimalReferencesLeftOpen)
{
    const auto closed = GuardedXml::parse ("<a b=\"&#x41;&#X42;&#65;\">&#x43;</a>");
    ASSERT_NE (closed, nullptr);
    EXPECT_EQ (closed->getStringAttribute ("b"), "ABA");
    EXPECT_EQ (closed->getAllSubText(), "C");

    // In these the hexadecimal digits meet the end of the text or a character that is no digit
    // before the semicolon, as the g in "&#x4g;".
    for (const char* open : { "<a>&#x43", "<a>&#x", "<a>&#X4", "<a b=\"&#x41\"/>", "<a>&#x43 </a>", "<a><b/>&#x4g;</a>" })
        EXPECT_EQ (GuardedXml::parse (open), nullptr) << open;
}
