#pragma once
// How the systems registration opens the release tool (TfrmCadVersaoSistema,
// registered by class name), following its opening contract: the caller fills
// the named controls and the fields Incluindo, ChaveID and nmSistema (Qt
// properties of the form), calls MontaProtocolo(int) for a version linked to a
// protocol or OcultaProtocolo() otherwise (invokable methods), and shows it
// modally. The release
// tool writes a new version itself; for an existing one the caller reads the
// controls back after OK.
#include <QDate>
#include <QString>
#include <array>
#include <memory>

class QDialog;
class QWidget;

namespace JanelaVersaoSistema {

inline const QString Classe = QStringLiteral("TfrmCadVersaoSistema");

// The version as the tool's controls show it.
struct Dados {
    std::array<int, 4> partes{0, 0, 0, 0}; // edtNnVersao1..edtNnVersao4
    QDate data;                            // edtDtLancamento
    QString hora;                          // medtHrLancamento, "HH:mm"
    bool ativa = true;                     // chbFlAtualizacaoAtiva
    bool minima = true;                    // chbFlVersaoMinima
    QString descricao;                     // mmoDsAtualizacao
};

// Whether the release tool is available (registered) in this program.
bool Disponivel();

// Creates the tool (parent: the opening form), or nullptr when it is not
// available. Throws when the registered class is not a dialog.
std::unique_ptr<QDialog> Cria(QWidget* parent);

// A new version: the suggested number and the release date and time; the
// tool registers the version itself when the user confirms.
void PreparaInclusao(QDialog& janela, const std::array<int, 4>& partes, const QDate& data,
                     const QString& hora, int idSistema, const QString& nmSistema);

// An existing version: every control from `dados`. idProtocolo > 0 shows that
// protocol on the tool's second page; otherwise the page is hidden. Throws
// when a control or method of the contract is missing.
void PreparaAlteracao(QDialog& janela, const Dados& dados, int idSistema, const QString& nmSistema,
                      int idProtocolo);

// Reads the controls back.
Dados Le(QDialog& janela);

// Places the tool centred over the client area of `sobre`.
void Centraliza(QDialog& janela, QWidget* sobre);

} // namespace JanelaVersaoSistema
