/*
 * Turns errno values into Windows numbers, and numbers into Spanish texts, by plain switches
 * without shared state. The caller picks FromErrno or SocketFromErrno by the kind of call that
 * failed, and SystemText serves the results of both. InternetText stands apart, with a number
 * range of its own. Several errno values share one number, so the original errno can't be
 * recovered from it. The texts are literals, so the returned views stay valid for the whole run.
 */
#include "winerror/winerror.h"

#include <cerrno>

namespace velor::winerror {

std::uint32_t FromErrno(int err, Op op) {
  switch (err) {
    case 0:
      return 0;
    // Linux also gives ENOENT when a directory on the way is missing, so that case becomes 2 as
    // well; 3 is left for a path component that is not a directory.
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    // Opening a directory for writing gives EISDIR, which is reported like a refused access.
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
    // Negative values end here, and so do socket errors such as ECONNREFUSED, which have a number
    // in SocketFromErrno alone.
    default:
      return kGenFailure;
  }
}

// Sockets need their own table because the same errno has another number there: EACCES is 10013
// here and 5 in FromErrno, EINVAL 10022 and 87, ENOMEM 10055 and 8.
std::uint32_t SocketFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case EACCES:
    case EPERM:
      return kWsaAccess;
    case EINVAL:
      return kWsaInvalid;
    case EMFILE:
    case ENFILE:
      return kWsaTooManySockets;
    case EAFNOSUPPORT:
      return kWsaFamily;
    case ENETUNREACH:
      return kWsaNetUnreachable;
    case ENOBUFS:
    case ENOMEM:
      return kWsaNoBuffers;
    case ECONNREFUSED:
      return kWsaConnRefused;
    case EHOSTUNREACH:
      return kWsaHostUnreachable;
    // 31 lies outside the Winsock numbers and has no text, so an errno such as EXDEV leaves the
    // caller with an empty SystemText.
    default:
      return kGenFailure;
  }
}

// The view's size counts UTF-8 bytes, not characters: the text for 6 has 22 characters and 23
// bytes.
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
    // Neither mapping function returns this number or kLockViolation, so these two texts are
    // reached by callers that pass the number themselves.
    case kSharingViolation:
      return "El proceso no tiene acceso al archivo porque está siendo utilizado por otro proceso.";
    case kLockViolation:
      // Adjacent literals join with nothing between them, so the blank at the end of the first
      // piece is needed.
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
    case kBadEnvironment:
      return "El entorno no es correcto.";
    case kInvalidData:
      return "Los datos no son válidos.";
    case kNoMoreFiles:
      return "No hay más archivos.";
    // ENAMETOOLONG leads to kFilenameTooLong and its longer text, not to this one.
    case kBufferOverflow:
      return "El nombre del archivo es demasiado largo.";
    case kCallNotImplemented:
      return "Esta función no se admite en este sistema.";
    case kBadPathname:
      return "La ruta de acceso especificada no es válida.";
    case kCancelled:
      return "El usuario canceló la operación.";
    // From here on come the results of SocketFromErrno; apart from 0 and kGenFailure, each number
    // it returns has a case.
    case kWsaAccess:
      return "Se intentó obtener acceso a un socket de una manera prohibida por sus permisos de "
             "acceso.";
    case kWsaInvalid:
      return "Se proporcionó un argumento no válido.";
    case kWsaTooManySockets:
      return "Hay demasiados sockets abiertos.";
    case kWsaFamily:
      return "Se usó una dirección incompatible con el protocolo solicitado.";
    case kWsaNetUnreachable:
      return "Se intentó una operación de socket en una red no accesible.";
    case kWsaNoBuffers:
      return "No se pudo realizar una operación en un socket porque el sistema no tenía "
             "suficiente espacio de búfer o porque la cola estaba llena.";
    case kWsaConnRefused:
      return "No se puede establecer una conexión ya que el equipo de destino denegó "
             "expresamente dicha conexión.";
    case kWsaHostUnreachable:
      return "Se intentó una operación de socket en un host no accesible.";
    // 0 and kGenFailure end here. The empty view has a null data pointer, so check empty() before
    // handing data() to a C function.
    default:
      return {};
  }
}

// None of these numbers has a case in SystemText, so a caller that doesn't know a number's origin
// can ask both functions and gets one text at most.
std::string_view InternetText(std::uint32_t code) {
  switch (code) {
    case 12002:
      return "Se agotó el tiempo de espera de la operación.";
    case 12004:
      return "Se produjo un error interno.";
    case 12005:
      return "La dirección URL no es válida.";
    case 12006:
      return "No se reconoce el protocolo de la dirección URL.";
    case 12007:
      return "No se pudo resolver el nombre o la dirección del servidor.";
    case 12029:
      return "No se pudo establecer una conexión con el servidor.";
    case 12030:
      return "La conexión con el servidor terminó de forma anormal.";
    case 12031:
      return "Se restableció la conexión con el servidor.";
    case 12037:
      return "La fecha del certificado de seguridad no es válida.";
    case 12038:
      return "El nombre del certificado de seguridad no es válido.";
    case 12040:
      return "La redirección pasa de una conexión segura a una no segura.";
    case 12045:
      return "La entidad emisora del certificado no es válida o es incorrecta.";
    case 12152:
      return "La respuesta del servidor no es válida o no se reconoce.";
    case 12157:
      return "Se produjo un error en el canal seguro.";
    default:
      return {};
  }
}

}  // namespace velor::winerror
