# Gives the run's folder a fresh copy of the scenarios' data files (DATA), whatever an earlier
# run changed or left there.
if(DATA)
  file(REMOVE_RECURSE data)
  file(COPY "${DATA}" DESTINATION .)
endif()
