/*
 * Makes the compiler options known to other sources, as declarations of the single objects that
 * Sam8CompilerOptions.cpp defines; their values are read through a COHOptionMediator.
 */
#pragma once
#include "ide/targetdesc/Sam8Options.h"

// The compiler's option declarations.
namespace sam8 {

extern COHConf::Check TcxRequirePrototypes, CompilerMultibyte, CompilerDataAlign, CompilerConstRom, CompilerTinyFuncRt,
    TcxModuleTypeOverride, CompilerObjUseModuleName, CompilerDebugInfo, CCStdIncCheck, CCPreprocFile,
    CCPreprocComments, CCPreprocLine, CCListCFile, CCListCMnemonics, CCListCMessages, CCListAssFile, CCListAssSource,
    CCCompilerRuntimeInfo, CCEnableRemarks, CCDiagWarnAreErr, TcxUseExtraOptions, CompilerObjPrefix,
    CompilerProcessor, CompilerCodeModel, CompilerDataModel, CompilerEeprom, CompilerDisableExtensions,
    CompilerStrictIsoAnsi, CompilerSignedChar, CompilerMakeLibraryModule;
// TcxOptSizeOrSpeedSlave here and TcxOptimizationLevelSlave below follow their masters; set
// CompilerOptSizeSpeed or CompilerOptimization instead, since an update overwrites a slave that
// differs.
extern COHConf::Radio TcxLanguageConformance, TcxCharIs, CompilerOptSizeSpeed, TcxOptSizeOrSpeedSlave, TcxModuleType;
extern COHConf::List CompilerOptimization, TcxOptimizationLevelSlave;
extern COHConf::CheckList CompilerAllowList;
extern COHConf::Edit CompilerObjModuleName, CCStdIncludePath, CCIncludePath2, CCDefines, CCDiagSuppress, CCDiagRemark,
    CCDiagWarning, CCDiagError, TcxExtraOptions, TcxOutputFile, CCIncludePaths;
extern COHConf::EditB PreInclude;

}  // namespace sam8
