// The boletos as the earlier subsystems reach them (core/Boletos.h).
#include "ServicoBoletos.h"
#include "GeraBoleto.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "core/Boletos.h"

#include <QStringList>

namespace {

class ServicoBoletos : public IBoletos {
public:
    bool GeraBoleto(int idFatura, QString& Erro) override {
        return uBoleto::GeraBoleto(idFatura, Erro);
    }
    bool CancelaBoleto(int idBoleto, QString* Erro) override {
        return uBoleto::CancelaBoleto(idBoleto, Erro);
    }
    void ImprimeBoleto(const QList<int>& idFaturas, bool flBoletoGrande, bool Visualiza) override {
        QStringList ids;
        for (int id : idFaturas) ids << QString::number(id);
        TfrmImprimeBoleto f;
        f.idFaturas = ids.join(QStringLiteral(", "));
        f.flBoletoGrande = flBoletoGrande;
        f.ImprimeBoleto(Visualiza);
    }
};

} // namespace

void InstalaServicoBoletos() {
    static ServicoBoletos servico;
    IBoletos::Instala(&servico);
}
