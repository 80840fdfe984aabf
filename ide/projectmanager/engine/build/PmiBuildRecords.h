#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class PmiNode;

// What a build records of a configuration's files in its dependency database, with the node
// events that tell the project window. Every tool and invocation goes through these, never
// straight to the database.

// The tool made `output` from `node`. The outputs of a multi-file tool are kept under the
// project's root node, and under the node as well when it is neither the output nor the root.
PLANENGINE_API void AddOutputFile(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFile* output);
PLANENGINE_API void AddDependency(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFile* file);
PLANENGINE_API int RecordedOutputs(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool,
                                   PmiFileList& list);
PLANENGINE_API int QueryDependencies(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool,
                                     PmiFileList& list);
PLANENGINE_API PmiNode* ProducerOf(PmiConfiguration& configuration, PmiNode* file);
PLANENGINE_API PmiTool* ProducingTool(PmiConfiguration& configuration, PmiNode* file);
// Forgets what the last run of the tool on the node recorded (for a multi-file tool also the
// outputs under the root node).
PLANENGINE_API void ForgetToolRecords(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool);
// A null node stands for the tool's multi-file step.
PLANENGINE_API bool IsForcedRebuild(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool);
PLANENGINE_API void MarkBuilt(PmiConfiguration& configuration, PmiFile* file, PmiTool* tool);
// The node's file path made absolute against the project folder; false when it cannot be.
PLANENGINE_API PmiFile* FileNodeForPath(PmiConfiguration& configuration, const std::wstring& path);
