#pragma once
// The XML files the monitors save: the names of an export, the names the
// coupon files of the manager's archive are saved under, copying a
// downloaded archive into the user's ZIP without ever writing its entries to
// disk, and the private folder a download lies in meanwhile.
#include "MonitorFiscal.h"
#include "platform/zip/ZipArchive.h"

#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace monitor {

// The store name followed by the kind and the dates ("LOJA Cupons Fiscais do
// dia 2024-05-01"); each "/" of a date becomes ".".
QString NomeExportacao(Tipo tipo, const QString& nmLoja, const QString& dtIni,
                       const QString& dtFim);

// The name a file of the manager's coupon archive is saved under: "AD" + the
// 44 digits of the key + ".xml" becomes the digits + "-env.xml", "ADC" + 44
// digits the digits + "-canc.xml". Any other name gives nothing: the archive
// is not what the manager sends.
std::optional<QString> NomeArquivoCupom(const QString& entrada);
// Any safe relative name is kept as it is (the manager's NF-e archives).
std::optional<QString> NomeArquivoNFe(const QString& entrada);

// Adds every file of the downloaded archive to `destino` under the name
// `nome` gives it. Every entry is checked before anything is added: a name
// `nome` refuses, a link or a name leaving its folder refuses the whole
// archive (zipfile::ZipError naming the entry). A name already added is
// skipped. Returns how many files were added.
int CopiaArquivos(const QString& arquivo, zipfile::Writer& destino, QSet<QString>& nomes,
                  const std::function<std::optional<QString>(const QString&)>& nome);

// The chosen file name, with ".zip" appended unless it already ends with it.
QString ComExtensaoZip(const QString& arquivo);

// The save dialog of an export ("Salvar como"), proposing `sugestao`.zip;
// nothing when the user cancels.
std::optional<QString> PerguntaArquivoZip(const QString& sugestao);

// A new folder only the user can read, under the user's temporary folder;
// removed with everything in it when the object goes.
std::unique_ptr<QTemporaryDir> PastaTemporariaPrivada();

// A note's access key: exactly 44 digits.
bool ChaveValida(const QString& chave);

} // namespace monitor
