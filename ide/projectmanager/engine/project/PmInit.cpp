#include "ide/projectmanager/engine/project/PmInit.h"

#include "ide/projectmanager/engine/PmiBuildLog.h"

void PmInit()
{
    BuildLogClient();
}
