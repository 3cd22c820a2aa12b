/*
 * Keeps the installed fiscal service behind one plain pointer and hands it out by reference; until
 * one is installed, callers get an object whose methods all throw.
 */
#include "FiscalVenda.h"
#include "platform/db/Exception.h"

namespace {

class SemFiscal : public IFiscalVenda {
public:
    // The noreturn mark lets the overrides below, which have return types, end without a return
    // statement.
    [[noreturn]] static void falha() {
        throw ivelo::Exception(
                QStringLiteral("A emissão fiscal não está disponível neste programa."));
    }
    int CupomVenda(bool, int) override { falha(); }
    QString AgenteSemResposta() override { falha(); }
    bool EmiteCupom(bool, const Emissao&) override { falha(); }
    bool NotaFiscalConsumidor(bool, int, int) override { falha(); }
    bool ImprimeCupom(int) override { falha(); }
    QString UltimoCupomVenda(int) override { falha(); }
    bool EnviaCupomEmail(int, const QString&) override { falha(); }
    QString UrlCupomENotas(const QString&, const QString&) override { falha(); }
    bool BaixaCupomENotas(const QString&, const QString&) override { falha(); }
    bool ImprimePdf(const QString&) override { falha(); }
    bool CancelaCupom(bool, const Cancelamento&) override { falha(); }
};

IFiscalVenda* instalado = nullptr;

} // namespace

IFiscalVenda& IFiscalVenda::Servico() {
    static SemFiscal nenhum;
    return instalado ? *instalado : nenhum;
}

// The object is not owned here, so it must outlive its use; nullptr brings the throwing one back.
void IFiscalVenda::Instala(IFiscalVenda* servico) { instalado = servico; }
