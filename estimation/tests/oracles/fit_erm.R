# Expected values of the item and person fit tests: a Rasch data set drawn here with a fixed seed,
# its CML item parameters and ML person parameters by raw score as eRm computes them, and eRm's
# itemfit and personfit statistics from those very parameters. The tests feed the same parameters
# into the record, so that the fit statistics are compared on equal terms.
# The score-group chi-square (observed against expected proportions per raw score), its p-value
# and the log-based person t values have no eRm counterpart and are computed here directly.
# Run from the repository root:
#   Rscript estimation/tests/oracles/fit_erm.R > estimation/tests/oracles/fit_erm.inc
suppressMessages(library(eRm))
# Double literals: the test holds exactly the doubles that R used.
lit <- function(v) paste0("{", paste0(sprintf("%.17g", v), collapse = ", "), "}")

set.seed(20261212)
N <- 240; k <- 7
sigma.true <- seq(-1.8, 1.8, length.out = k)
theta.true <- rnorm(N, 0.2, 1.3)
X <- 1 * (matrix(runif(N * k), N, k) < plogis(outer(theta.true, sigma.true, "-")))
colnames(X) <- paste0("I", 1:k)
stopifnot(all(colSums(X) > 0), all(colSums(X) < N))

r <- RM(X, sum0 = TRUE)
pp <- person.parameter(r)
sigma <- -as.vector(r$betapar)
score <- rowSums(X)
used <- score > 0 & score < k
# ML person parameter by raw score 1..k-1, read from the persons that carry each score.
theta <- coef(pp)
ksi <- sapply(1:(k - 1), function(s) unique(round(theta[score == s], 12))[1])
stopifnot(all(!is.na(ksi)))
ksiFull <- sapply(1:(k - 1), function(s) theta[which(score == s)[1]])

ifit <- itemfit(pp)
pfit <- personfit(pp)
n <- sum(used)
stopifnot(all(ifit$i.df == n))

# Score-group chi-square from the observed proportions of 1-answers per raw score.
chi1 <- sapply(1:k, function(i) {
  s <- 0
  for (rr in 1:(k - 1)) {
    nr <- sum(score == rr)
    if (nr == 0) next
    O <- mean(X[score == rr, i])
    E <- plogis(ksiFull[rr] - sigma[i])
    s <- s + nr * (O - E)^2 / ((1 - E) * E)
  }
  s
})

# Person t values on the log scale: (ln u + u - 1) sqrt(df / 8), df = k - 1 (outfit) and k (infit).
pout <- as.vector(pfit$p.outfitMSQ)
pin <- as.vector(pfit$p.infitMSQ)
poutT <- (log(pout) + pout - 1) * sqrt((k - 1) / 8)
pinT <- (log(pin) + pin - 1) * sqrt(k / 8)


# The same statistics written out from their definitions, for the small fixtures below and as a
# check of these definitions against eRm on the large data set. sigma: difficulties; ksi: person
# parameter of raw scores 1..k-1 (NA where a score group has no estimate).
fitstats <- function(X, sigma, ksi) {
  k <- ncol(X); score <- rowSums(X); used <- score > 0 & score < k; n <- sum(used)
  P <- matrix(NA, nrow(X), k); Z <- matrix(NA, nrow(X), k)
  for (v in which(used)) {
    P[v, ] <- plogis(ksi[score[v]] - sigma)
    Z[v, ] <- (X[v, ] - P[v, ])^2 / ((1 - P[v, ]) * P[v, ])
  }
  W <- P * (1 - P); M4 <- P - 4 * P^2 + 6 * P^3 - 3 * P^4
  chi1 <- sapply(1:k, function(i) {
    s <- 0
    for (rr in 1:(k - 1)) {
      nr <- sum(score == rr)
      if (nr == 0) next
      E <- plogis(ksi[rr] - sigma[i])
      s <- s + nr * (mean(X[score == rr, i]) - E)^2 / ((1 - E) * E)
    }
    s
  })
  chi2 <- colSums(Z, na.rm = TRUE)
  outfit <- chi2 / n
  infit <- colSums(W * Z, na.rm = TRUE) / colSums(W, na.rm = TRUE)
  qin <- sqrt(colSums(M4 - W^2, na.rm = TRUE)) / colSums(W, na.rm = TRUE)
  qout <- sqrt(colSums(M4 / W^2, na.rm = TRUE) / n^2 - 1 / n)
  pout <- rowSums(Z) / k
  pin <- rowSums(W * Z) / rowSums(W)
  list(k = k, n = n, score = score, used = used, P = P, Z = Z, chi1 = chi1, chi2 = chi2,
       outfit = outfit, infit = infit,
       outfitT = (outfit^(1/3) - 1) * (3 / qout) + qout / 3,
       infitT = (infit^(1/3) - 1) * (3 / qin) + qin / 3,
       rowZ = ifelse(used, rowSums(Z), 0), rowW = ifelse(used, rowSums(W), 0),
       pout = pout, poutT = (log(pout) + pout - 1) * sqrt((k - 1) / 8),
       pin = pin, pinT = (log(pin) + pin - 1) * sqrt(k / 8))
}

# Fixed-width numbers as the listing prints them: "." for a missing value.
fx <- function(x, w, d) ifelse(is.na(x), formatC(".", width = w), sprintf(paste0("%", w, ".", d, "f"), x))
fi <- function(x, w) sprintf(paste0("%", w, "d"), as.integer(x))
pmark <- function(p) ifelse(!is.na(p) & p <= 0.05, "       *", "        ")
tmark <- function(t) ifelse(abs(t) > 2, "       *", "        ")
ind <- strrep(" ", 10)
tableLines <- function(f) {
  k <- f$k
  p1 <- if (k - 2 > 0) pchisq(f$chi1, k - 2, lower.tail = FALSE) else rep(NA, k)
  p2 <- pchisq(f$chi2, f$n - 1, lower.tail = FALSE)
  rule <- paste0(ind, "--------------", strrep("--------", k))
  row <- function(label, cells) paste0(ind, label, paste0(cells, collapse = ""))
  c("", row("          Item", fi(1:k, 8)), rule,
    row("Chi-Square (1)", fx(f$chi1, 8, 3)), row("       p-value", fx(p1, 8, 3)), row("       p<=0.05", pmark(p1)), "",
    row("Chi-Square (2)", fx(f$chi2, 8, 3)), row("       p-value", fx(p2, 8, 3)), row("       p<=0.05", pmark(p2)), "",
    row("    Outfit-MSQ", fx(f$outfit, 8, 3)), row("       t-value", fx(f$outfitT, 8, 3)), row("         |t|>2", tmark(f$outfitT)), "",
    row("     Infit-MSQ", fx(f$infit, 8, 3)), row("       t-value", fx(f$infitT, 8, 3)), row("         |t|>2", tmark(f$infitT)),
    rule)
}
residualLines <- function(X, f, ksi) {
  out <- character(0); lead <- strrep(" ", 41)
  for (v in 1:nrow(X)) {
    xi <- if (f$used[v]) ksi[f$score[v]] else NA
    out <- c(out,
      paste0(ind, fi(v, 5), fx(xi, 8, 2), "   x ", paste0(fx(X[v, ], 6, 2), collapse = ""), fi(f$score[v], 3)),
      paste0(lead, "   p ", paste0(fx(f$P[v, ], 6, 2), collapse = "")),
      paste0(lead, "   z ", paste0(fx(f$Z[v, ], 6, 2), collapse = ""), "   ",
             paste0(fx(c(f$rowZ[v], f$rowW[v], f$pout[v], f$poutT[v], f$pin[v], f$pinT[v]), 8, 2), collapse = "")),
      "")
  }
  out
}
rLines <- function(name, M) {
  rows <- sapply(1:nrow(M), function(v) paste0("c(", fi(v, 5), ", ", paste0(fx(M[v, ], 10, 6), collapse = ", "), "),"))
  c(paste0(name, " = rbind("), rows, ")", "")
}
strings <- function(name, s) {
  esc <- gsub("\"", "\\\\\"", s)
  cat("inline const std::vector<std::string> ", name, " = {\n", paste0("    \"", esc, "\",\n", collapse = ""), "};\n", sep = "")
}

big <- fitstats(X, sigma, ksiFull)
stopifnot(isTRUE(all.equal(big$chi2, as.vector(ifit$i.fit), tolerance = 1e-12)),
          isTRUE(all.equal(big$outfitT, as.vector(ifit$i.outfitZ), tolerance = 1e-12)),
          isTRUE(all.equal(big$infitT, as.vector(ifit$i.infitZ), tolerance = 1e-12)),
          isTRUE(all.equal(big$pin[used], pin, tolerance = 1e-12)),
          isTRUE(all.equal(big$chi1, chi1, tolerance = 1e-12)))

# Three items, every inner score is 1: the score group 2 is empty and has no person parameter.
small3 <- rbind(c(1, 0, 0), c(0, 1, 0), c(0, 0, 1), c(1, 0, 0), c(0, 0, 0), c(1, 1, 1), c(0, 1, 0))
small3Sigma <- c(-1.0, 0.2, 0.8); small3Ksi <- c(-0.6, NA)
f3 <- fitstats(small3, small3Sigma, small3Ksi)
# Two items: the score-group chi-square has no degrees of freedom.
small2 <- rbind(c(1, 0), c(1, 0), c(1, 0), c(0, 1), c(0, 1), c(0, 0), c(1, 1))
small2Sigma <- c(-0.4, 0.4); small2Ksi <- c(0.1)
f2 <- fitstats(small2, small2Sigma, small2Ksi)

cat("// Generated by estimation/tests/oracles/fit_erm.R (eRm ", as.character(packageVersion("eRm")),
    ", ", R.version.string, "); do not edit.\n", sep = "")
cat("inline const std::vector<std::string> k_fit_Rows = {\n")
rows <- apply(X, 1, paste0, collapse = "")
for (s in split(rows, ceiling(seq_along(rows) / 8)))
  cat("    ", paste0("\"", s, "\"", collapse = ", "), ",\n", sep = "")
cat("};\n")
cat("inline const long double k_fit_Sigma[] = ", lit(sigma), ";\n", sep = "")
cat("// ML person parameter of raw scores 1..k-1\n")
cat("inline const long double k_fit_Ksi[] = ", lit(ksiFull), ";\n", sep = "")
cat("inline const std::int32_t k_fit_Used = ", n, ";\n", sep = "")
cat("inline const long double k_fit_Chi1[] = ", lit(chi1), ";\n", sep = "")
cat("inline const long double k_fit_Chi2[] = ", lit(ifit$i.fit), ";\n", sep = "")
cat("inline const long double k_fit_OutfitMsq[] = ", lit(ifit$i.outfitMSQ), ";\n", sep = "")
cat("inline const long double k_fit_OutfitT[] = ", lit(ifit$i.outfitZ), ";\n", sep = "")
cat("inline const long double k_fit_InfitMsq[] = ", lit(ifit$i.infitMSQ), ";\n", sep = "")
cat("inline const long double k_fit_InfitT[] = ", lit(ifit$i.infitZ), ";\n", sep = "")
cat("// Per used observation, in row order: personfit's mean squares and the log-scale t values\n")
cat("inline const std::vector<long double> k_fit_PersonOutfitMsq = ", lit(pout), ";\n", sep = "")
cat("inline const std::vector<long double> k_fit_PersonInfitMsq = ", lit(pin), ";\n", sep = "")
cat("inline const std::vector<long double> k_fit_PersonOutfitT = ", lit(poutT), ";\n", sep = "")
cat("inline const std::vector<long double> k_fit_PersonInfitT = ", lit(pinT), ";\n", sep = "")
cat("inline const std::vector<std::int32_t> k_fit_UsedRows = {",
    paste(which(used), collapse = ", "), "};\n", sep = "")

cat("// The large data set: the item table\n")
strings("k_fit_TableLines", tableLines(big))
cat("// small3: rows, difficulties, person parameter of score 1 (score 2 has none)\n")
strings("k_small3_Rows", apply(small3, 1, paste0, collapse = ""))
cat("inline const long double k_small3_Sigma[] = ", lit(small3Sigma), ";\n", sep = "")
cat("inline const long double k_small3_Ksi1 = ", sprintf("%.17g", small3Ksi[1]), ";\n", sep = "")
strings("k_small3_ResidualLines", residualLines(small3, f3, small3Ksi))
strings("k_small3_TableLines", tableLines(f3))
strings("k_small3_RLines", c(rLines("pvi", f3$P), rLines("zvi", f3$Z)))
cat("// small2: two items\n")
strings("k_small2_Rows", apply(small2, 1, paste0, collapse = ""))
cat("inline const long double k_small2_Sigma[] = ", lit(small2Sigma), ";\n", sep = "")
cat("inline const long double k_small2_Ksi1 = ", sprintf("%.17g", small2Ksi[1]), ";\n", sep = "")
strings("k_small2_TableLines", tableLines(f2))
