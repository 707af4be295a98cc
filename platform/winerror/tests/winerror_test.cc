/*
 * Pins the errno mappings, for files and for sockets, and the two text lookups. Tables of cases
 * are run in loops, with the expected numbers written out as literals instead of taken from the
 * header's constants, so a wrong constant is caught too. The last test sweeps a range of errno
 * values to tie mapping and text together.
 */
#include "winerror/winerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace velor::winerror {
namespace {

// EIO stands three times because the operation picks among 30, 29 and 31; ENOENT and ENOSPC are
// repeated with another operation to show that it changes nothing for them.
TEST(WinErrorTest, ErrnoMapsToWindowsNumbers) {
  struct Case {
    int err;
    Op op;
    std::uint32_t code;
  };
  const Case cases[] = {
      {0, Op::Other, 0},
      {ENOENT, Op::Other, 2},
      {ENOTDIR, Op::Other, 3},
      {EMFILE, Op::Other, 4},
      {ENFILE, Op::Other, 4},
      {EACCES, Op::Other, 5},
      {EPERM, Op::Other, 5},
      {EISDIR, Op::Other, 5},
      {EBADF, Op::Other, 6},
      {ENOMEM, Op::Other, 8},
      {EROFS, Op::Write, 19},
      {EEXIST, Op::Other, 80},
      {EINVAL, Op::Other, 87},
      {ENOSPC, Op::Write, 112},
      {EDQUOT, Op::Write, 112},
      {ENAMETOOLONG, Op::Other, 206},
      {EIO, Op::Read, 30},
      {EIO, Op::Write, 29},
      {EIO, Op::Other, 31},
      // The operation matters only for EIO.
      {ENOENT, Op::Read, 2},
      {ENOSPC, Op::Other, 112},
      // Anything unlisted is a general failure.
      {EAGAIN, Op::Read, 31},
      {EXDEV, Op::Other, 31},
      {ELOOP, Op::Other, 31},
      {-1, Op::Other, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromErrno(c.err, c.op), c.code) << "errno " << c.err;
  }
  // Called without an operation, so the default argument is covered too.
  EXPECT_EQ(FromErrno(ENOENT), kFileNotFound);
}

// 32 and 33 are listed although FromErrno never returns them; SystemText must know them for
// callers that pass them directly.
TEST(WinErrorTest, MappedNumbersHaveSpanishTexts) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "El sistema no puede encontrar el archivo especificado."},
      {3, "El sistema no puede encontrar la ruta especificada."},
      {4, "El sistema no puede abrir el archivo."},
      {5, "Acceso denegado."},
      {6, "Controlador no válido."},
      {8, "No hay suficiente espacio de almacenamiento para procesar este comando."},
      {19, "El medio está protegido contra escritura."},
      {29, "El sistema no puede escribir en el dispositivo especificado."},
      {30, "El sistema no puede leer desde el dispositivo especificado."},
      {32, "El proceso no tiene acceso al archivo porque está siendo utilizado por otro proceso."},
      {33,
       "El proceso no tiene acceso al archivo porque otro proceso tiene bloqueada una parte del "
       "archivo."},
      {80, "El archivo ya existe."},
      {87, "El parámetro no es correcto."},
      {112, "No hay suficiente espacio en el disco."},
      {206, "El nombre del archivo o la extensión es demasiado largo."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemText(c.code), c.text) << c.code;
  }
}

// 31 is what an unmapped errno becomes, 12002 belongs to InternetText, and 10035 lies between
// Winsock numbers that do have texts.
TEST(WinErrorTest, OtherNumbersHaveNoText) {
  for (std::uint32_t code : {0u, 1u, 7u, 24u, 31u, 10035u, 12002u, 17778u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(SystemText(code).empty()) << code;
  }
}

TEST(WinErrorTest, TheUpdatersNumbersHaveTexts) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  const Case system[] = {
      {10, "El entorno no es correcto."},
      {13, "Los datos no son válidos."},
      {18, "No hay más archivos."},
      {111, "El nombre del archivo es demasiado largo."},
      {120, "Esta función no se admite en este sistema."},
      {161, "La ruta de acceso especificada no es válida."},
      {1223, "El usuario canceló la operación."},
      {10061,
       "No se puede establecer una conexión ya que el equipo de destino denegó expresamente "
       "dicha conexión."},
  };
  for (const Case& c : system) EXPECT_EQ(SystemText(c.code), c.text) << c.code;
  // These are all the numbers that InternetText knows. Each must be empty in SystemText, so that a
  // number has its text in one table at most.
  for (std::uint32_t code : {12002u, 12004u, 12005u, 12006u, 12007u, 12029u, 12030u, 12031u,
                             12037u, 12038u, 12040u, 12045u, 12152u, 12157u}) {
    std::string_view text = InternetText(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_TRUE(SystemText(code).empty()) << code << ": two tables, two ranges";
  }
  EXPECT_EQ(InternetText(12006), "No se reconoce el protocolo de la dirección URL.");
  // 12001 and 12003 are gaps beside a known number, 12160 is just past the WinINet range, and 2
  // has a text in SystemText but none here.
  for (std::uint32_t code : {0u, 2u, 12001u, 12003u, 12160u}) {
    EXPECT_TRUE(InternetText(code).empty()) << code;
  }
}

TEST(WinErrorTest, SocketErrnoMapsToWinsockNumbersWithTexts) {
  struct Case {
    int err;
    std::uint32_t code;
  } cases[] = {{0, 0},          {EACCES, 10013},       {EINVAL, 10022},
               {EMFILE, 10024}, {EAFNOSUPPORT, 10047}, {ENETUNREACH, 10051},
               {ENOBUFS, 10055}, {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
               {EXDEV, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(SocketFromErrno(c.err), c.code) << c.err;
    // 0 and 31 have no text, so the check starts above them.
    if (c.code > 31) {
      EXPECT_FALSE(SystemText(c.code).empty()) << c.code;
    }
  }
}

// The equality works in both directions: a mapped number without a text fails, and so does a text
// for 31. A new errno in FromErrno therefore needs a text in SystemText as well. For EIO, Read
// gives 30 with a text and Other gives 31 without one.
TEST(WinErrorTest, EveryErrnoGivesANumberWithTextUnlessGeneralFailure) {
  for (int err = 1; err < 200; ++err) {
    for (Op op : {Op::Read, Op::Write, Op::Other}) {
      std::uint32_t code = FromErrno(err, op);
      EXPECT_EQ(SystemText(code).empty(), code == kGenFailure) << "errno " << err;
      std::string_view text = SystemText(code);
      // back() needs at least one character, and the general failure has none.
      if (!text.empty()) {
        EXPECT_NE(text.back(), '\n');
      }
    }
  }
}

}  // namespace
}  // namespace velor::winerror
