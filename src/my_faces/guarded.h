#pragma once
// Runs one public call's work and turns whatever it throws into the call's Status.

#include <exception>

#include "fault_status.h"

namespace moxilo::my_faces {

template <typename Work>
Status guarded(Work&& work) noexcept {
    try {
        work();
        return {};
    } catch (const DatabaseError& error) {
        return statusOf(error);
    } catch (const FileError& error) {
        return statusOf(error);
    } catch (const std::exception& error) {
        return {Fault::database, error.what()};
    }
}

}  // namespace moxilo::my_faces
