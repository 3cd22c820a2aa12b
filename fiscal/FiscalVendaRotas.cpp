// The two fiscal routes as the sale form uses them (core/FiscalVenda.h): the
// fiscal-document manager's agent and cloud, and the eNotas gateway.
#include "FiscalVendaRotas.h"
#include "core/DM.h"
#include "core/FiscalVenda.h"
#include "core/Local.h"
#include "enotas/CFe_eNotas.h"
#include "enotas/ufrmAguardando_ENotas.h"
#include "enotas/ufrmCancelamentoCF_ENotas.h"
#include "enotas/ufrmNotaFiscalConsumidor_ENotas.h"
#include "manager/CFe.h"
#include "manager/ufrmAguardando.h"
#include "manager/ufrmCancelamentoCF.h"
#include "manager/ufrmNotaFiscalConsumidor.h"
#include "platform/net/HttpClient.h"
#include "platform/report/PdfFile.h"

#include <QFile>
#include <QUrl>

namespace fiscal {

// The address is parsed strictly, so a malformed one is invalid and refused instead of being
// repaired. Hosts must match in full, apart from letter case: with the gateway on gw.example, a
// document on GW.example passes and one on files.gw.example does not.
bool EnderecoDoGateway(const QString& url, const QString& enderecoGateway) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QUrl g(enderecoGateway.trimmed());
    // The empty-host test matters when the configured gateway address has no host either: two
    // empty hosts would compare as equal.
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty() &&
           u.userInfo().isEmpty() && u.host().compare(g.host(), Qt::CaseInsensitive) == 0;
}

namespace {

// Holds no state: each call builds the client or form it needs, and the eNotas flag picks the
// route. Methods without that flag belong to one route only.
class Rotas : public IFiscalVenda {
public:
    int CupomVenda(bool eNotas, int idVenda) override {
        if (eNotas) return enotas::TCFe().CupomVenda(idVenda);
        return manager::TCFe().CupomVenda(idVenda);
    }

    // An empty text means the agent answered; otherwise the exception from the probe is turned
    // into an explanation to show.
    QString AgenteSemResposta() override {
        const manager::Servicos s = manager::Servicos::Configurados(*DM->ADOConnection1);
        try {
            s.SondaAgente();
            return {};
        } catch (const std::exception& e) {
            return s.FalhaAgenteExplicada(e);
        }
    }

    bool EmiteCupom(bool eNotas, const Emissao& e) override {
        // Set before either wait form is built, so both routes find the product count in Local as
        // well as in qtItens.
        Local->Coringa = QString::number(e.qtProdutos);
        if (eNotas) {
            TfrmAguardando_ENotas f;
            f.Debugar = e.Debugar;
            f.qtItens = e.qtProdutos;
            return f.ExecutaEmissao(e.idVenda, QString(), e.dsIdEmpresaENotas);
        }
        TfrmAguardando f;
        f.qtItens = e.qtProdutos;
        // The id is copied so that the work given to Executa keeps no reference to the caller's
        // data.
        const int venda = e.idVenda;
        return f.Executa([venda](TfrmAguardando& a) { return a.Emitir(venda, QString()); });
    }

    bool NotaFiscalConsumidor(bool eNotas, int idVenda, int idLoja) override {
        if (eNotas) {
            TfrmNotaFiscalConsumidor_ENotas f;
            f.idVenda = idVenda;
            f.idLoja = idLoja;
            // The modal result is not used: whether the note was issued is asked of the form
            // itself after it closes, while it still exists.
            Local->ShowModal(f);
            return f.VerificaEmissao();
        }
        TfrmNotaFiscalConsumidor f;
        f.idVenda = idVenda;
        f.idLoja = idLoja;
        Local->ShowModal(f);
        return f.VerificaEmissao();
    }

    bool ImprimeCupom(int idVenda) override { return manager::TCFe().ImprimirCFe(idVenda); }

    QString UltimoCupomVenda(int idVenda) override {
        return manager::TCFe().UltimoCupomVenda(idVenda);
    }

    bool EnviaCupomEmail(int idVenda, const QString& email) override {
        TfrmAguardando f;
        return f.Executa(
                [idVenda, email](TfrmAguardando& a) { return a.EnviarEmail(idVenda, email); });
    }

    QString UrlCupomENotas(const QString& dsIDNota, const QString& dsIdEmpresaENotas) override {
        enotas::TCFe cf;
        QString danfe, xml;
        // The returned status is dropped. ConsultarNota leaves the links empty when the query
        // fails, so an empty result here means no address was obtained.
        cf.ConsultarNota(dsIDNota, false, dsIdEmpresaENotas, danfe, xml);
        return danfe.trimmed();
    }

    bool BaixaCupomENotas(const QString& url, const QString& destino) override {
        const enotas::Configuracao config = enotas::Configuracao::Instalacao();
        // Checked before any request is made, so an address on another host is never fetched.
        if (!EnderecoDoGateway(url, config.endereco)) return false;
        try {
            net::HttpClient http(config.opcoes);
            const net::HttpResponse r = http.get(url.trimmed());
            if (!r.ok() || r.body.isEmpty()) return false;
            // The target is opened only after a good, non-empty reply, because Truncate empties an
            // existing file; a failed download leaves that file as it was.
            QFile f(destino);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
            return f.write(r.body) == r.body.size();
        } catch (const std::exception&) {
            return false;
        }
    }

    bool ImprimePdf(const QString& arquivo) override {
        return report::printPdfFile(arquivo, false);
    }

    bool CancelaCupom(bool eNotas, const Cancelamento& c) override {
        // The flag is shared through Local, so a true left by an earlier cancellation would be
        // taken for this one if it were not cleared first.
        Local->flCancelou = false;
        if (eNotas) {
            TfrmCancelamentoCF_ENotas f;
            f.dsIdEmpresaENotas = c.dsIdEmpresaENotas;
            f.idCupomFiscal = c.idCupomFiscal;
            f.idCupomENotas = c.dsIDNota;
            f.idVenda = c.idVenda;
            f.dsEmail = c.dsEmail;
            return Local->ShowModal(f) == mrOk && Local->flCancelou;
        }
        TfrmCancelamentoCF f;
        f.idCupomFiscal = c.idCupomFiscal;
        f.idVenda = c.idVenda;
        f.dsEmail = c.dsEmail;
        // This route accepts either sign of success, the form's own answer or the shared flag,
        // while the eNotas route above relies on the flag alone. Both also need the dialog to
        // close with mrOk.
        return Local->ShowModal(f) == mrOk && (f.Cancelou() || Local->flCancelou);
    }
};

} // namespace

void InstalaFiscalVenda() {
    // A function-local static lives until the program ends, so the pointer given to Instala stays
    // valid; a second call installs the same object again.
    static Rotas rotas;
    IFiscalVenda::Instala(&rotas);
}

} // namespace fiscal
