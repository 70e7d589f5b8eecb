# Placeholder: replaced by the program's end-to-end checks.
