#pragma once

class COHRegistryI;

// Declares the option sets, their version history and the option pages of the five tools in
// the engine's option registry: General options, compiler, assembler, linker, librarian.
//
// The option-set operations have these names in the registry:
//   GeneralSettings = CreateGeneralSettingsDescriptor,
//   AddTranslatorTool = CreateTranslatorSettingsDescriptor,
//   AddCollectorTool = CreateLinkerSettingsDescriptor,
//   SetOutputOption / SetSecondOption / SetThirdOption of the General settings =
//   SetExePathOption / SetObjPathOption / SetListPathOption.
void DeclareSam8OptionSets(COHRegistryI& registry);
