/*
 * Declares the message ids and the templates that fill arguments into their texts. PmiFormat
 * fetches the text of an id, and PmiFormatArgs then feeds one argument per step, each through the
 * PmiNarrowArg overload for its type, until the overload without arguments returns the string.
 */
#pragma once
#include <string>

#include <boost/format.hpp>

#include "ide/projectmanager/engine/PmExport.h"

// The ids of the project model's own message texts.
enum PmiProjectStringId : unsigned {
    // The values are written out because the number is the key in the language resources as well
    // as in the built-in table; a changed number loses its translation.
    kPmNotProject = 20992,
    kPmProjectTooNew = 20993,
    kPmProjectUnreadable = 21002,
    kPmOwnGeneratedFile = 21003,
    kPmDependencyFileNotSaved = 21004,
    kPmConvertQuestion = 21006,
    kPmUnknownSettings = 21007,
    kPmConversionDeclined = 21008,
    kPmBackupFailed = 21009,
    kPmSettingsDataBackup = 21010,
    kPmToolChainMissing = 21011,
    kPmImportConfigurationFailed = 21012,
    kPmBackupName = 21013,
    kPmBackupNameNumbered = 21014,
    kPmSettingsDataError = 21015,
    kPmSettingsReset = 21016,
    kPmBackupMadeLog = 21017,
    kPmBadMemberPath = 21018,
    kPmProjectNotWritten = 21019,
    kPmDebuggerSettingsNotWritten = 21020,
    kPmOutputDirNotExpanded = 21048,
    kPmOldTargetTooOld = 21087,
    kPmImportPathUnresolved = 21088,
    kPmOldNotProject = 21089,
    kPmOldVersionUnsupported = 21090,
    kPmConverterMissing = 21091,
    kPmConverterVersion = 21092,
    kPmConverterEntryMissing = 21093,
    kPmConverterNotLoaded = 21094,
    kPmOldOwnerMissing = 21121,
    kPmOldConfigurationMissing = 21122,
    kPmOldProjectBackup = 21123,
    kPmOldProjectBackupFailed = 21124,
    kPmOldRecordTargetMissing = 21125,
    kPmOldNestingTooDeep = 21126,
    // Stands out of numeric order, so a new id has to be checked against the whole list.
    kPmEnvironmentVariableUnset = 21096,
};

// A text of the project model, in the user's language when a language file has it.
PLANENGINE_API std::string PmiProjectString(unsigned id);

// The text with its %1%-style arguments (narrow, or wide converted to narrow) filled in.
PLANENGINE_API std::string PmiFormatArgs(boost::format& format);
// Defined below the PmiNarrowArg overloads: its body has to see them, as argument-dependent lookup
// does not search the global namespace for standard types.
template <class T, class... Rest>
std::string PmiFormatArgs(boost::format& format, const T& first, const Rest&... rest);

// Chosen for std::wstring only; a wide literal matches the template below better and would not be
// converted.
PLANENGINE_API std::string PmiNarrowArg(const std::wstring& text);
inline const std::string& PmiNarrowArg(const std::string& text) { return text; }
inline const char* PmiNarrowArg(const char* text) { return text; }
template <class T>
const T& PmiNarrowArg(const T& value) { return value; }

template <class T, class... Rest>
std::string PmiFormatArgs(boost::format& format, const T& first, const Rest&... rest)
{
    // Arguments fill the placeholders by position, the first going to %1%.
    format % PmiNarrowArg(first);
    return PmiFormatArgs(format, rest...);
}

template <class... Args>
std::string PmiFormat(unsigned id, const Args&... args)
{
    boost::format format(PmiProjectString(id));
    // Without this, a text with fewer or more placeholders than arguments would throw.
    format.exceptions(boost::io::no_error_bits);
    return PmiFormatArgs(format, args...);
}
