#pragma once
// The printouts and the fiscal document of the warranty request form's
// "Opções" menu. They act on the request the form has current, which the
// form hands over through Atual.
#include "platform/nfe/LeituraNFe.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;
namespace manager {
class TCFe;
}

namespace garantias {

// Operation of "Doc. Fiscal".
inline constexpr int OpDocumentoFiscal = 100000150;

// What the menu reads of the form's current request.
struct SolicitacaoAtual {
    int idSolicitacao = 0;
    int idTipoSolicitacao = 0;
    int idVenda = 0;
    int idNota = 0;
};

namespace docfiscal {
// The address a reply names, when it is one: a whole https address with a
// host. Anything else (plain http, a message that merely mentions "http",
// another scheme) is nothing.
std::optional<QUrl> EnderecoDocumento(const QString& resposta);
// The user's own copy of a supplier note's XML, named by its access key;
// raises when the key is not a valid 44-digit access key.
QString CaminhoXml(const QString& chave);
// The note's XML read from that copy, fetched first from the portal's
// attachments (the key's file, and for notes typed by hand the one under
// "NFE_ENTRADA/") when there is no copy yet. A file that is not the note of
// that key is thrown away and refused. `baixa` fetches an address into a
// file (false after its own message); `existe` says whether an address
// holds a file.
NFeXml XmlNota(const QString& chave, bool manual, const std::function<bool(const QString&)>& existe,
               const std::function<bool(const QString&, const QString&)>& baixa);
} // namespace docfiscal

class TOpcoesGarantia : public QObject {
    Q_OBJECT
public:
    explicit TOpcoesGarantia(QWidget* form);
    ~TOpcoesGarantia() override;

    // The form's current request; nothing when its list is closed or empty.
    std::function<std::optional<SolicitacaoAtual>()> Atual;

    QAction* actComprovanteSolicitacao;
    QAction* actEnvioAssistencia;
    QAction* actComprovanteGarantia;
    QAction* actDocFiscal;
    // Puts the four items at the top of the menu, in their order.
    void AdicionaA(QMenu* menu);

    void ComprovanteSolicitacao();
    void EnvioAssistencia();
    void ComprovanteGarantia();
    void DocFiscal();

    report::Report frxReport;
    // The coupon's printable document of a sale, or why there is none (the
    // fiscal manager's cloud by default).
    std::function<QString(int idVenda)> BaixaDanfe;
    // The desktop's handler of web addresses.
    std::function<bool(const QUrl&)> AbreEndereco;
    // The DANFE of a supplier note (the program's renderer, in its preview).
    std::function<void(const NFeXml&)> MostraDanfe;

private:
    std::optional<SolicitacaoAtual> atual() const;
    void documentoCupom(int idVenda);
    void documentoNota(int idNota);
    QWidget* m_form;
    std::unique_ptr<manager::TCFe> m_cfe;
};

} // namespace garantias
