#include "winerror/winerror.h"

#include <cerrno>

namespace velor::winerror {

std::uint32_t FromErrno(int err, Op op) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EROFS:
      return kWriteProtect;
    case EEXIST:
      return kFileExists;
    case EINVAL:
      return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
      return kFilenameTooLong;
    case EIO:
      return op == Op::Read ? kReadFault : op == Op::Write ? kWriteFault : kGenFailure;
    default:
      return kGenFailure;
  }
}

std::string_view SystemText(std::uint32_t code) {
  // The texts of a Spanish Windows for the numbers the system produces.
  switch (code) {
    case kFileNotFound:
      return "El sistema no puede encontrar el archivo especificado.";
    case kPathNotFound:
      return "El sistema no puede encontrar la ruta especificada.";
    case kTooManyOpenFiles:
      return "El sistema no puede abrir el archivo.";
    case kAccessDenied:
      return "Acceso denegado.";
    case kInvalidHandle:
      return "Controlador no válido.";
    case kNotEnoughMemory:
      return "No hay suficiente espacio de almacenamiento para procesar este comando.";
    case kWriteProtect:
      return "El medio está protegido contra escritura.";
    case kWriteFault:
      return "El sistema no puede escribir en el dispositivo especificado.";
    case kReadFault:
      return "El sistema no puede leer desde el dispositivo especificado.";
    case kSharingViolation:
      return "El proceso no tiene acceso al archivo porque está siendo utilizado por otro proceso.";
    case kLockViolation:
      return "El proceso no tiene acceso al archivo porque otro proceso tiene bloqueada una parte "
             "del archivo.";
    case kFileExists:
      return "El archivo ya existe.";
    case kInvalidParameter:
      return "El parámetro no es correcto.";
    case kDiskFull:
      return "No hay suficiente espacio en el disco.";
    case kFilenameTooLong:
      return "El nombre del archivo o la extensión es demasiado largo.";
    default:
      return {};
  }
}

}  // namespace velor::winerror
