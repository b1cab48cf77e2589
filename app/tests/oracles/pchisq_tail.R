# Upper-tail probabilities of chi-square values, as the p(X2,df) utility prints them.
# Run: Rscript pchisq_tail.R
cases <- data.frame(x = c(3.84, 10, 0.5, 25.3, 100, 7.5, 1e-3),
                    df = c(1, 5, 2, 12, 80, 3, 1))
for (i in seq_len(nrow(cases))) {
  cat(sprintf("{\"%s\", \"%d\", %.17g},\n", format(cases$x[i]), cases$df[i],
              pchisq(cases$x[i], cases$df[i], lower.tail = FALSE)))
}
