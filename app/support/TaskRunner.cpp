/*
 * Turns a task's caught exception into the text passed to its failure callback.
 */
#include "app/support/TaskRunner.h"

#include <stdexcept>

namespace quillbay::app {

namespace task_detail {

// Rethrowing gives access to the exception's type; one not derived from std::exception gets the
// fixed sentence.
QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return QString::fromUtf8(exception.what());
  } catch (...) {
    return QStringLiteral("Erro inesperado.");
  }
}

}  // namespace task_detail

}  // namespace quillbay::app
