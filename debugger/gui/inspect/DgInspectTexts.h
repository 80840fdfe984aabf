/*
 * Holds the fixed texts of the expression windows as inline constants, so that every source file
 * including it shares the same objects.
 */
#pragma once

// The expression windows' compiled-in English texts, by their string ids.
namespace DgInspectText {
inline constexpr const char* kColumnExpression = "Expression";                          // 19457
inline constexpr const char* kColumnValue = "Value";                                    // 19458
inline constexpr const char* kColumnLocation = "Location";                              // 19459
inline constexpr const char* kColumnType = "Type";                                      // 19460
inline constexpr const char* kWatchTitle = "Watch";                                     // 19468
inline constexpr const char* kLocalsTitle = "Locals";                                   // 19469
inline constexpr const char* kRefusedExpression = "The expression was not accepted.";   // 19529
inline constexpr const char* kRefusedValue = "The value could not be written.";         // 19530
// The hover text writes this for a value whose status is kDgValueUnavailable, and kNoValue for
// other failures to format one.
inline constexpr const char* kUnavailable = "<unavailable>";                            // 19531
// The position in the array follows the string id: index 2, "short", belongs to 19534. Reordering
// the entries would break that relation.
inline constexpr const char* kShowAs[6] = {"signed char",    "unsigned char", "short",  // 19532 to 19537
                                           "unsigned short", "long",          "unsigned long"};
inline constexpr const char* kNoValue = "<error>";                                          // 19538
// The %1% stands for the variable's name and has to be replaced before the text is shown.
inline constexpr const char* kMissingGlobal = "The static variable %1% no longer exists.";  // 19539
inline constexpr const char* kAutoTitle = "Auto";                                           // 19584
inline constexpr const char* kLiveWatchTitle = "Live Watch";                                // 19586
inline constexpr const char* kStaticsTitle = "Statics";                                     // 19589
inline constexpr const char* kQuickWatchTitle = "QuickWatch";                               // 19590
}  // namespace DgInspectText
