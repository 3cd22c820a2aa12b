/*
 * Keeps a bare pointer to the boleto service in use and falls back to an object that refuses every
 * call, so callers need no null check.
 */
#include "Boletos.h"
#include "platform/db/Exception.h"

namespace {

class SemBoletos : public IBoletos {
public:
    static QString motivo() {
        return QStringLiteral("A emissão de boletos não está disponível neste programa.");
    }
    bool GeraBoleto(int, QString& Erro) override {
        Erro = motivo();
        return false;
    }
    bool CancelaBoleto(int, QString* Erro) override {
        if (Erro) *Erro = motivo();
        // Throws instead of returning False, since a False tells the caller that the user was
        // already informed.
        throw ivelo::Exception(motivo());
    }
    void ImprimeBoleto(const QList<int>&, bool, bool) override { throw ivelo::Exception(motivo()); }
};

IBoletos* instalado = nullptr;

} // namespace

IBoletos& IBoletos::Servico() {
    static SemBoletos nenhum;
    return instalado ? *instalado : nenhum;
}

// Null brings the refusing fallback back. The pointer is not owned: the service must outlive its
// use.
void IBoletos::Instala(IBoletos* servico) { instalado = servico; }
