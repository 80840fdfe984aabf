/*
 * Holds the plug-in's message texts as inline constants, so that all files including it share one
 * definition of each. A text with %1% to %4% is a pattern whose numbered places must be filled
 * before it is shown. The others are shown as they stand, in list cells, dialogs and reports.
 */
#pragma once

// The RTOS-awareness plug-in's texts, by the numbers of its language resources.
inline constexpr const char* kOrtiPrefix = "RTOS awareness: ";                               // 27675
// Stands in a single list cell whose object gives no value for the attribute;
// kOrtiListNotAvailable has the same words but fills the one row of a list that has nothing to
// show.
inline constexpr const char* kOrtiNotAvailable = "Not Available";                            // 27650
inline constexpr const char* kOrtiExpressionFailed = "Cannot evaluate \"%1%\" of %2%.%3%.";  // 27651
inline constexpr const char* kOrtiElementFailed =
    "Cannot evaluate \"%1%\" for %2%.%3% (enumeration element %4%).";            // 27652
inline constexpr const char* kOrtiEvaluationError = "<error>";                   // 27653
inline constexpr const char* kOrtiServiceEntered = "%1% (entered)";              // 27661
// Each text of OrtiCollectCellProperties starts with this, so in the properties dialog it also
// marks a value that could not be evaluated.
inline constexpr const char* kOrtiUnknown = "-";                                 // 27662
inline constexpr const char* kOrtiNoModel = "The ORTI file could not be read.";  // 27663
// The version found comes first and the supported one second, as in the two semantics texts below;
// swapped, the message would still read well but say the opposite.
inline constexpr const char* kOrtiWrongKoil =
    "ORTI file KOIL version \"%1%\" is not supported: expected \"%2%\".";  // 27664
inline constexpr const char* kOrtiWrongSemantics =
    "ORTI file semantics \"%1%\" is not supported: expected \"%2%\".";  // 27665
inline constexpr const char* kOrtiWrongSemanticsVersion =
    "ORTI file semantics version \"%1%\" is not supported: expected \"%2%\".";                                 // 27666
inline constexpr const char* kOrtiNoObjects = "The ORTI file declares no object.";                             // 27667
inline constexpr const char* kOrtiUndeclaredType = "The ORTI file has an object of the undeclared type %1%.";  // 27668
inline constexpr const char* kOrtiObjectWithoutValues =
    "An object of type %1% in the ORTI file has no attribute value.";  // 27669
// The attribute comes before the type: with PRIORITY and TASK it speaks of the attribute PRIORITY,
// which type TASK does not declare.
inline constexpr const char* kOrtiUndeclaredAttribute =
    "The ORTI file gives a value for the attribute %1%, which type %2% does not declare.";             // 27670
inline constexpr const char* kOrtiNoTasks = "The ORTI file describes no tasks: task support is off.";  // 27672
inline constexpr const char* kOrtiNoServiceTrace =
    "The ORTI file describes no service trace: service-trace support is off.";  // 27673

// The plug-in's and its windows' texts.
inline constexpr const char* kOrtiListNotAvailable = "Not Available";                                      // 27648
inline constexpr const char* kOrtiFileUnreadable = "The ORTI file %1% cannot be read: %2%";                // 27654
// Pairs of a label and a pattern, each part closed by a bar: first the .ort files, then all files.
inline constexpr const char* kOrtiFileFilter = "ORTI Files (*.ort)|*.ort|All Files (*.*)|*.*|";            // 27655
inline constexpr const char* kOrtiFileDialogTitle = "Open ORTI File";
inline constexpr const char* kOrtiDialogCaption = "RTOS Awareness";                                        // 27656
inline constexpr const char* kOrtiNoFile = "No ORTI file is set for the project: RTOS awareness is off.";  // 27657
inline constexpr const char* kOrtiRefused =
    "The ORTI file was read but cannot be used with this application.";  // 27658
inline constexpr const char* kOrtiInactive = "RTOS awareness is off.";   // 27659
inline constexpr const char* kOrtiOverview = "Overview";                 // 27660
