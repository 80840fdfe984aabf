/*
 * Keeps the process-wide pointers to the driver, processor and kernel tables, and turns two driver
 * statuses into kernel broadcasts.
 */
#include "debugger/kernel/model/DuTargetTables.h"

#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

// The tables of the loaded libraries, process-wide like the libraries themselves.
const DuDriverTable* boundDriver = nullptr;
const DuProcessorTable* boundProcessor = nullptr;
const DuKernelServices* boundKernel = nullptr;

}  // namespace

// All three are replaced together: to change one table, pass the other two again or they become
// unbound.
void DuBindTargetTables(const DuDriverTable* driver, const DuProcessorTable* processor,
                        const DuKernelServices* kernel) {
    boundDriver = driver;
    boundProcessor = processor;
    boundKernel = kernel;
}

const DuDriverTable& DuDriver() {
    if (!boundDriver) DuInternalError("No driver bound to the debug-information model");
    return *boundDriver;
}

const DuProcessorTable& DuProcessor() {
    if (!boundProcessor) DuInternalError("No processor descriptor bound to the debug-information model");
    return *boundProcessor;
}

const DuKernelServices& DuKernel() {
    if (!boundKernel) DuInternalError("No kernel services bound to the debug-information model");
    return *boundKernel;
}

// Callers cannot tell the two mapped statuses apart afterwards: -4 broadcasts 19 and gives -1,
// while -3 passes through as -3. Only the mapped ones need the kernel table bound.
std::int16_t DuDriverStatus(std::int16_t status) {
    if (status == -2) {
        DuKernel().Broadcast(13);
        return -1;
    }
    if (status == -4) {
        DuKernel().Broadcast(19);
        return -1;
    }
    return status;
}
