/*
 * Describes the five presets embedded through BinaryData as the tests expect them. Each entry
 * holds an upper-case display name, the resource identifier, the file name the lookup reports, the
 * embedded bytes and their size, and the size the document must have. It also holds six reverb
 * values indexed like reverbIds. sharedValues holds the eight settings common to all five, so a
 * test can rebuild each document from this table and compare it byte for byte.
 */
#pragma once

#include <BinaryData.h>

#include <array>
#include <utility>

// The five embedded presets as their documents are meant to read: the values
// of the six reverb controls that differ, and the settings they all share.
namespace FactoryPresetTable
{
struct Preset
{
    const char* displayName;
    const char* identifier;
    const char* originalName;
    // Embedded bytes; a zero byte follows the last of them, so data[size] is readable.
    const char* data;
    int size;
    // A literal byte count, so a change in size is caught even before the text is compared.
    int expectedSize;
    // fly, reverb_bandwidth, reverb_glow, reverb_lift, reverb_predelay, reverb_width
    std::array<const char*, 6> reverbValues;
};

// Order fixed to match each preset's reverbValues, entry by entry.
inline const std::array<const char*, 6> reverbIds { "fly",         "reverb_bandwidth", "reverb_glow",
                                                    "reverb_lift", "reverb_predelay",  "reverb_width" };

// In ascending id order, reverb_hp between reverb_glow and reverb_lift.
inline const std::array<std::pair<const char*, const char*>, 8> sharedValues { {
    { "dry_wet", "100.0" },
    { "eq_hm_freq", "3999.999755859375" },
    { "eq_hm_gain", "1.788139343261719e-7" },
    { "eq_hm_q", "0.9999999403953552" },
    { "eq_lm_freq", "999.9999389648438" },
    { "eq_lm_gain", "1.788139343261719e-7" },
    { "eq_lm_q", "0.9999999403953552" },
    { "eq_lpf_freq", "8000.00048828125" },
} };

// Values are strings because they are compared as text; their exact digits are part of each
// document.
inline const std::array<Preset, 5> presets { {
    { "SMALL CHURCH",
      "small_church_xml",
      "small church.xml",
      BinaryData::small_church_xml,
      BinaryData::small_church_xmlSize,
      835,
      { "2.0", "47.79999923706055", "100.0", "30.20000076293945", "102.5", "50.29999923706055" } },
    { "CLEAN MEADOW",
      "clean_meadow_xml",
      "clean meadow.xml",
      BinaryData::clean_meadow_xml,
      BinaryData::clean_meadow_xmlSize,
      846,
      { "4.0", "50.20000076293945", "20.30000114440918", "70.40000152587891", "41.0", "80.40000152587891" } },
    { "10000 GUARDIANS",
      "_10000_Guardians_xml",
      "10000 Guardians.xml",
      BinaryData::_10000_Guardians_xml,
      BinaryData::_10000_Guardians_xmlSize,
      835,
      { "4.900000095367432", "80.09999847412109", "80.40000152587891", "50.0", "45.0", "100.0" } },
    { "DARK HALLS",
      "Dark_Halls_xml",
      "Dark Halls.xml",
      BinaryData::Dark_Halls_xml,
      BinaryData::Dark_Halls_xmlSize,
      806,
      { "7.0", "10.40000057220459", "0.0", "40.0", "0.0", "100.0" } },
    { "THANK HEAVENS",
      "thank_heavens_xml",
      "thank heavens.xml",
      BinaryData::thank_heavens_xml,
      BinaryData::thank_heavens_xmlSize,
      846,
      { "9.0", "27.80000114440918", "69.70000457763672", "30.20000076293945", "72.5", "50.29999923706055" } },
} };
} // namespace FactoryPresetTable
